"""vorn.Catalogue: the queries of the command line, answered as astropy tables."""

import os
import warnings

from . import _arguments as args
from . import _vorn
from ._columns import make_table

WHOLE_SKY_MAX_RECORDS = 999999999  # what the command line's -whole allows


class CatalogueError(Exception):
    """The catalogue cannot be read: no such folder, no zone file, a damaged file."""


class CatalogueWarning(UserWarning):
    """A message of the engine that leaves the answer whole, such as a star
    number beyond the catalogue's last."""


def _messages(raw):
    return [line for line in raw.decode("utf-8", "replace").splitlines() if line]


def _faults(messages):
    """The messages that say an answer may lack stars."""
    return [m for m in messages if m.startswith("****")]


def _raise_for(status, messages):
    text = "; ".join(messages) or "no message"
    if status == _vorn.STATUS_OK:
        raise CatalogueError(text)
    if status == _vorn.STATUS_REFUSED:
        raise ValueError(text)
    if status == _vorn.STATUS_NO_MEMORY:
        raise MemoryError(text)
    if status == _vorn.STATUS_INTERRUPTED:
        raise KeyboardInterrupt(text)
    raise CatalogueError(text)


def _warn(messages):
    for line in messages:
        warnings.warn(line, CatalogueWarning, stacklevel=4)


def _find_root(root):
    if root is None:
        root = os.environ.get("VORNroot")
        if not root:
            raise CatalogueError("no catalogue: give the folder of the zone files, or set VORNroot")
    root = os.fspath(root)
    if not os.path.isdir(root):
        raise CatalogueError(f"{root}: not a folder")
    if not any(os.path.isfile(os.path.join(root, f"z{z:03d}.bin")) for z in range(1, args.ZONES + 1)):
        raise CatalogueError(f"{root}: no zone file (z001.bin .. z169.bin) in this folder")
    return root


class Catalogue:
    """The catalogue whose zone files z001.bin .. z169.bin lie in `root`
    (default: the environment variable VORNroot).

    One Catalogue may be shared by threads: their calls take turns. Queries
    run in parallel from one Catalogue per thread (each keeps its own open
    files and caches).
    """

    def __init__(self, root=None):
        self.root = _find_root(root)
        self._engine = _vorn.Engine(self.root)

    def __repr__(self):
        return f"vorn.Catalogue({self.root!r})"

    def _run(self, run, settings, with_target, centre, meta):
        columns, summaries, status, failed, raw_messages = run(settings)
        messages = _messages(raw_messages)
        if status != _vorn.STATUS_OK or _faults(messages):
            if failed >= 0 and with_target:
                messages = [f"target {failed}: {m}" for m in messages]
            _raise_for(status, messages)
        _warn(messages)
        if with_target:
            meta.update({name: summaries[name] for name in ("matches", "tested", "truncated", "max_records")})
        else:
            meta.update({"matches": int(summaries["matches"][0]), "tested": int(summaries["tested"][0]),
                         "truncated": bool(summaries["truncated"][0]),
                         "max_records": int(summaries["max_records"][0])})
        meta["messages"] = messages
        return make_table(columns, centre, with_target, meta)

    def cone(self, ra, dec=None, radius=None, *, box=None, frame="icrs", epoch=None, limits=None, sort=None,
             max_records=None):
        """Stars within `radius` (default 7.5 arcmin), or within a `box` of
        (width, height), of one centre: ra and dec in degrees, Quantities, or
        one SkyCoord. `limits` maps column names (or field letters) to
        (min, max) in the columns' units; `sort` names a column, "-" before it
        for descending order; at most `max_records` rows (default 100)."""
        ra_deg, dec_deg = args.centre(ra, dec, args.frame_name(frame))
        s = args.settings(_vorn.KIND_CENTER, radius=radius, box=box, limits=limits, sort=sort,
                          max_records=max_records, epoch=epoch)
        meta = {"kind": "center", "target": (ra_deg, dec_deg)}
        run = lambda s: self._engine.centres(s, [ra_deg], [dec_deg])  # noqa: E731
        return self._run(run, s, False, True, meta)

    def cones(self, ra, dec=None, radius=None, *, box=None, frame="icrs", epoch=None, limits=None, sort=None,
              max_records=None):
        """One cone per centre (arrays of ra and dec, or a SkyCoord array),
        all answers in one table whose `target` column is the index of the
        centre; meta holds per-centre arrays of matches, tested and truncated."""
        ra_deg, dec_deg = args.centres(ra, dec, args.frame_name(frame))
        s = args.settings(_vorn.KIND_CENTER, radius=radius, box=box, limits=limits, sort=sort,
                          max_records=max_records, epoch=epoch)
        meta = {"kind": "center", "targets": len(ra_deg)}
        return self._run(lambda s: self._engine.centres(s, ra_deg, dec_deg), s, True, True, meta)

    def star(self, number, *, limits=None, frame="icrs", epoch=None):
        """The star of this catalogue number (an empty table if there is none)."""
        args.frame_name(frame)
        n = args.star_number(number)
        s = args.settings(_vorn.KIND_NUMBER, limits=limits, epoch=epoch)
        meta = {"kind": "number", "target": n}
        return self._run(lambda s: self._engine.numbers(s, [n], [n]), s, False, False, meta)

    def stars(self, numbers, *, limits=None, frame="icrs", epoch=None):
        """The stars of an array of numbers, in that order; `target` is the
        index of the number each row answers."""
        args.frame_name(frame)
        n = args.star_numbers(numbers)
        s = args.settings(_vorn.KIND_NUMBER, limits=limits, epoch=epoch)
        meta = {"kind": "number", "targets": len(n)}
        return self._run(lambda s: self._engine.numbers(s, n, n), s, True, False, meta)

    def range(self, first, last, *, limits=None, sort=None, max_records=None, frame="icrs", epoch=None):
        """The stars numbered first..last."""
        args.frame_name(frame)
        a, b = args.star_number(first, "first"), args.star_number(last, "last")
        if a > b:
            raise ValueError(f"range: first {a} is above last {b}")
        s = args.settings(_vorn.KIND_RANGE, limits=limits, sort=sort, max_records=max_records, epoch=epoch)
        meta = {"kind": "range", "target": (a, b)}
        return self._run(lambda s: self._engine.numbers(s, [a], [b]), s, False, False, meta)

    def zone(self, z, *, limits=None, sort=None, max_records=None, frame="icrs", epoch=None):
        """The stars of zone file z (1..169), south polar distance
        (z-1)/2 to z/2 degrees."""
        args.frame_name(frame)
        z = args.zone_number(z)
        s = args.settings(_vorn.KIND_ZONE, limits=limits, sort=sort, max_records=max_records, epoch=epoch)
        meta = {"kind": "zone", "target": z}
        return self._run(lambda s: self._engine.zone(s, z), s, False, False, meta)

    def iter_whole(self, rows=1_000_000, *, limits=None, sort=None, max_records=None, frame="icrs", epoch=None):
        """The whole catalogue as a generator of tables of at most `rows` rows
        each, in star-number order (or sorted). The last table's meta holds
        the figures of the whole walk (matches, tested, truncated)."""
        args.frame_name(frame)
        if isinstance(rows, bool) or not isinstance(rows, int) or rows < 1:
            raise ValueError(f"rows: {rows!r} is not a positive count")
        s = args.settings(_vorn.KIND_WHOLE, limits=limits, sort=sort, max_records=max_records,
                          default_max=WHOLE_SKY_MAX_RECORDS, epoch=epoch)
        return self._walk_whole(s, rows)

    def _walk_whole(self, s, rows):
        stream = _vorn.WholeStream(self.root, s, rows)
        try:
            pending = None
            block = 0
            while True:
                columns = stream.next()
                if columns is None:
                    break
                if pending is not None:
                    yield make_table(pending, False, False, {"kind": "whole", "block": block})
                    block += 1
                pending = columns
            summaries, status, raw_messages = stream.result()
            messages = _messages(raw_messages)
            meta = {"kind": "whole", "block": block, "matches": int(summaries["matches"][0]),
                    "tested": int(summaries["tested"][0]), "truncated": bool(summaries["truncated"][0]),
                    "max_records": int(summaries["max_records"][0]), "messages": messages}
            if status != _vorn.STATUS_OK or _faults(messages):
                # The rows read before the fault are handed out; then the fault.
                if pending is not None:
                    yield make_table(pending, False, False, {"kind": "whole", "block": block})
                _raise_for(status, messages)
            _warn(messages)
            if pending is None:
                pending = _vorn.empty_columns()
            yield make_table(pending, False, False, meta)
        finally:
            stream.close()
