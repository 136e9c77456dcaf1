"""The README's Python example runs as printed (on the test catalogue)."""

import os
import re

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


def test_readme_example_runs(root, capsys):
    text = open(README, encoding="utf-8").read()
    block = re.search(r"\n((?:    import vorn\n)(?:    \S.*\n)+)", text).group(1)
    code = "\n".join(line[4:] for line in block.splitlines())
    assert code.count("\n") == 4
    exec(code.replace('"sample-catalogue"', repr(root)), {})
    assert "number" in capsys.readouterr().out
