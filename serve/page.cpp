/*
 * Holds the HTML page served at "/" and turns a cone or box answer into a finder chart. The page's
 * script sends the form to /cone as CSV for the table and points an image at /chart with the same
 * parameters, so the table and the chart come from one set of values. It also writes the query
 * into the address so it can be reopened. chart_svg converts each record's stored milliarcsecond
 * fields to degrees and projects them on the tangent plane at the request centre. It then passes
 * the stars, the answer's counts and the cone radius or box size to render_chart.
 */
#include "serve/page.h"

#include "tools/chart/chart_data.h"
#include "tools/chart/svg_chart.h"

namespace vorn {

namespace {

// Milliarcseconds in a degree, kept as doubles so the divisions below stay in floating point.
constexpr double kMasPerDegreeD = 3600000.0;
// The south polar distance of the equator (90 degrees) in mas. Subtracting it turns an spd into a
// declination.
constexpr double kSpdOfEquatorD = 324000000.0;

// The script reads the form, asks /cone for the answer as CSV and draws it
// as a table; the chart is the SVG of /chart for the same parameters.
// Values go into the page as text nodes, never as markup.
const char kPage[] = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>VORN1 catalogue</title>
<style>
body { font-family: sans-serif; margin: 1em 2em; color: #222; }
form { display: grid; grid-template-columns: max-content 16em; gap: .4em 1em; align-items: center; }
fieldset { border: 1px solid #bbb; padding: .8em 1em; max-width: 32em; }
#result { display: flex; gap: 2em; align-items: flex-start; margin-top: 1em; }
#chart-box img { width: 480px; height: 480px; }
#table-box { flex: 1; min-width: 0; max-height: 640px; overflow: auto; }
table { border-collapse: collapse; font-size: 0.85em; }
th, td { border: 1px solid #ccc; padding: 2px 6px; text-align: right; }
th { background: #eee; position: sticky; top: 0; }
#status { margin: .6em 0; }
.error { color: #a00; }
</style>
</head>
<body>
<h1>VORN1 catalogue</h1>
<fieldset>
<legend>Query</legend>
<form id="query">
<label for="pos">Position (RA Dec)</label><input id="pos" name="POS" value="187.5 -59.7" required>
<label for="shape">Shape</label><select id="shape"><option value="R">radius</option><option value="BOX">box</option></select>
<label for="size">Radius or box w,h (arcmin)</label><input id="size" value="7.5">
<label for="frame">Frame of the position</label><select id="frame" name="FRAME"><option value="ICRS">ICRS</option><option value="FK5">FK5 (J2000)</option><option value="FK4">FK4 (B1950)</option><option value="GALACTIC">galactic (l b)</option><option value="ECLIPTIC">ecliptic (J2000)</option></select>
<label for="epoch">Positions at epoch</label><input id="epoch" name="EPOCH" placeholder="mean epoch of each star">
<label for="magmin">Magnitude from</label><input id="magmin" name="MAGMIN">
<label for="magmax">Magnitude to</label><input id="magmax" name="MAGMAX">
<label for="sort">Sort on</label><select id="sort" name="SORT"><option value="">catalogue order</option><option value="r">distance</option><option value="m">magnitude</option><option value="i">number</option><option value="a">RA</option><option value="d">Dec</option><option value="p">proper motion</option></select>
<label for="maxrec">At most</label><input id="maxrec" name="MAXREC" value="500">
<span></span><button id="go" type="submit">Search</button>
</form>
</fieldset>
<p>Positions in decimal degrees ("187.5 -59.7") or sexagesimal ("12:30:00 -59:42:00"), in the frame chosen
(galactic and ecliptic positions in degrees). An epoch (a Julian year such as 2016.0) moves every star by its
proper motion; left empty, each star stands at its own mean epoch.</p>
<div id="status"></div>
<div id="links"></div>
<div id="result"><div id="chart-box"></div><div id="table-box"></div></div>
<script>
"use strict";
function params() {
  const p = new URLSearchParams();
  p.set("POS", document.getElementById("pos").value.trim());
  const shape = document.getElementById("shape").value;
  const size = document.getElementById("size").value.trim();
  if (size !== "") p.set(shape, size);
  const frame = document.getElementById("frame").value;
  if (frame !== "ICRS") p.set("FRAME", frame);
  for (const id of ["epoch", "magmin", "magmax", "sort", "maxrec"]) {
    const v = document.getElementById(id).value.trim();
    if (v !== "") p.set(id.toUpperCase(), v);
  }
  return p;
}
function link(text, href) {
  const a = document.createElement("a");
  a.href = href;
  a.textContent = text;
  return a;
}
function showTable(csv) {
  const lines = csv.split("\r\n").filter(l => l.length > 0);
  const table = document.createElement("table");
  table.id = "answer";
  lines.forEach((line, i) => {
    const tr = document.createElement("tr");
    for (const cell of line.split(",")) {
      const c = document.createElement(i === 0 ? "th" : "td");
      c.textContent = cell;
      tr.appendChild(c);
    }
    table.appendChild(tr);
  });
  const box = document.getElementById("table-box");
  box.replaceChildren(table);
  return lines.length - 1;
}
async function run(event) {
  event.preventDefault();
  const p = params();
  const status = document.getElementById("status");
  status.className = "";
  status.textContent = "Searching...";
  const csvParams = new URLSearchParams(p);
  csvParams.set("FORMAT", "csv");
  const answer = await fetch("cone?" + csvParams.toString());
  const body = await answer.text();
  if (!answer.ok) {
    status.className = "error";
    status.textContent = body;
    document.getElementById("table-box").replaceChildren();
    document.getElementById("chart-box").replaceChildren();
    return;
  }
  history.replaceState(null, "", "?" + p.toString());
  const rows = showTable(body);
  status.textContent = rows + " stars";
  const img = document.createElement("img");
  img.id = "chart";
  img.alt = "Finder chart";
  img.src = "chart?" + p.toString();
  document.getElementById("chart-box").replaceChildren(img);
  const links = document.getElementById("links");
  const vot = new URLSearchParams(p);
  vot.set("FORMAT", "votable");
  links.replaceChildren(document.createTextNode("Download: "), link("VOTable", "cone?" + vot.toString()),
                        document.createTextNode(" "), link("CSV", "cone?" + csvParams.toString()));
}
document.getElementById("query").addEventListener("submit", run);
// A page opened with a query in its address (a bookmark, a shared link)
// fills the form from it and runs it.
(function () {
  const given = new URLSearchParams(location.search);
  const fields = {POS: "pos", EPOCH: "epoch", MAGMIN: "magmin", MAGMAX: "magmax", SORT: "sort", MAXREC: "maxrec"};
  for (const [name, id] of Object.entries(fields)) {
    if (given.has(name)) document.getElementById(id).value = given.get(name);
  }
  // A frame the list does not hold is kept as given, so that the service
  // refuses it rather than the page answering in ICRS.
  if (given.has("FRAME")) {
    const frame = given.get("FRAME").trim().toUpperCase();
    const select = document.getElementById("frame");
    if (![...select.options].some(o => o.value === frame)) select.add(new Option(frame, frame));
    select.value = frame;
  }
  if (given.has("BOX")) {
    document.getElementById("shape").value = "BOX";
    document.getElementById("size").value = given.get("BOX");
  } else if (given.has("R")) {
    document.getElementById("size").value = given.get("R");
  }
  if (given.has("POS")) document.getElementById("go").click();
})();
</script>
</body>
</html>
)PAGE";

}  // namespace

const std::string& page_html() {
  // The literal is copied once, on the first call, and the same string is returned by reference
  // after that.
  static const std::string page(kPage);
  return page;
}

std::string chart_svg(const ServeRequest& rq, const QueryAnswer& answer) {
  ChartData data;
  // std::to_string prints six decimals, so a centre of 187.5, -59.7 is named "187.500000
  // -59.700000". The centre is already ICRS, because read_request has run.
  data.target_text = std::to_string(rq.ra_deg) + " " + std::to_string(rq.dec_deg);
  data.has_numbers = true;
  for (const StarRecord& rec : answer.records) {
    ChartStar star;
    // Worked numbers: ra 675000000 mas gives 187.5 degrees, and spd 109080000 gives (109080000 -
    // 324000000) / 3600000 = -59.7.
    const double ra = rec.ra / kMasPerDegreeD;
    const double dec = (rec.spd - kSpdOfEquatorD) / kMasPerDegreeD;
    // A star that project_tangent cannot place is left off the chart. It still counts in
    // data.kept, which is taken from the answer's record count.
    if (!project_tangent(rq.ra_deg, rq.dec_deg, ra, dec, &star.x, &star.y)) continue;
    // Magnitudes are stored in hundredths, so 1234 becomes 12.34.
    star.mag = rec.mag / 100.0;
    star.number = rec.number;
    data.stars.push_back(star);
  }
  // The counts describe the whole answer, so a truncated answer reports more matches than the
  // stars drawn.
  data.truncated = answer.truncated;
  data.kept = static_cast<long>(answer.records.size());
  data.matches = static_cast<long>(answer.matches);
  data.tested = static_cast<long>(answer.tested);
  ChartOptions options;
  // A box request frames the chart with its width and height in degrees. Every other kind draws a
  // circle of rq.radius_deg.
  if (rq.kind == RequestKind::box) {
    options.has_box = true;
    options.box_width = rq.box_w_deg;
    options.box_height = rq.box_h_deg;
  } else {
    // When no R was given, this is the 7.5 arcmin default that read_page_request set, 0.125
    // degrees.
    options.has_radius = true;
    options.radius = rq.radius_deg;
  }
  return render_chart(data, options);
}

}  // namespace vorn
