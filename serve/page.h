// The page for people at "/": a query form, the answer as a table and the
// finder chart beside it, with links to the answer as VOTable and CSV.
#pragma once

#include <string>

#include "serve/params.h"
#include "serve/query_adapter.h"

namespace vorn {

// The page itself: plain HTML and a little JavaScript, nothing fetched from
// elsewhere.
const std::string& page_html();

// The finder chart of a cone or box answer as SVG.
std::string chart_svg(const ServeRequest& rq, const QueryAnswer& answer);

}  // namespace vorn
