/*
 * Maps a path to an endpoint, reads its parameters into a ServeRequest, runs the query on the
 * calling thread's worker and writes the answer in the format asked for. Control goes from
 * parse_query_string to error_format, then read_request (the endpoint's reader, then
 * centre_to_icrs), then run_query, then a writer. The page and health endpoints return before any
 * parsing, so they never ask for a worker. Every failure goes through error_reply, which clears
 * the body and row count before writing the error in the form that endpoint's clients read.
 */
#include "serve/handlers.h"

#include "serve/answer.h"
#include "serve/page.h"

namespace vorn {

namespace {

constexpr int kHttpOk = 200;
constexpr int kHttpBadRequest = 400;
constexpr int kHttpNotFound = 404;
constexpr int kHttpServerError = 500;
constexpr int kHttpBusy = 503;
constexpr int kHttpTimeout = 504;

enum class Endpoint { scs, cone, chart, star, stars, zone, health, page, unknown };

Endpoint endpoint_of(std::string_view path) {
  if (path == "/scs") return Endpoint::scs;
  if (path == "/cone") return Endpoint::cone;
  if (path == "/chart") return Endpoint::chart;
  if (path == "/star") return Endpoint::star;
  if (path == "/stars") return Endpoint::stars;
  if (path == "/zone") return Endpoint::zone;
  if (path == "/health") return Endpoint::health;
  if (path == "/") return Endpoint::page;
  return Endpoint::unknown;
}

// The format an error is written in: the one asked for when it could be
// read, else a VOTable, which is what cone search clients expect.
AnswerFormat error_format(const ParamList& params) {
  // Only these exact spellings choose CSV or text. Any other value, including one read_common
  // would later refuse, gets its error as a VOTable.
  const std::string* f = find_param(params, "FORMAT");
  if (f == nullptr) return AnswerFormat::votable;
  if (*f == "csv" || *f == "CSV") return AnswerFormat::csv;
  if (*f == "text" || *f == "TEXT") return AnswerFormat::text;
  return AnswerFormat::votable;
}

// Cone search clients read an error from the VOTable of a normal answer,
// so /scs reports every error with status 200; the other endpoints use the
// HTTP status that fits.
void error_reply(Endpoint endpoint, AnswerFormat format, int http_status, std::string_view message,
                 ServeReply* reply) {
  reply->status = endpoint == Endpoint::scs ? kHttpOk : http_status;
  reply->rows = 0;
  reply->body.clear();
  // /chart answers with an image, so its errors, like those of text or CSV requests, are a single
  // plain line that starts with ****.
  if (format == AnswerFormat::votable && endpoint != Endpoint::chart) {
    reply->content_type = content_type(AnswerFormat::votable);
    write_votable_error(reply->body, message);
  } else {
    reply->content_type = "text/plain; charset=UTF-8";
    reply->body.append("****").append(message).append("\n");
  }
}

int read_request_in_frame(Endpoint endpoint, const ParamList& params, const RequestLimits& limits,
                          ServeRequest* rq, std::string* error) {
  switch (endpoint) {
    case Endpoint::scs: return read_cone_request(params, limits, rq, error);
    case Endpoint::cone:
    case Endpoint::chart: {
      // read_page_request has already read FRAME through read_common, so the POS text is read in
      // that frame and centre_to_icrs converts it afterwards.
      if (read_page_request(params, limits, rq, error) != 0) return -1;
      if (!rq->position_text.empty() &&
          read_position_text(rq->position_text, rq->frame, &rq->ra_deg, &rq->dec_deg) != 0) {
        *error = "POS names no position on the sky";
        return -1;
      }
      return 0;
    }
    case Endpoint::star: return read_number_request(params, false, limits, rq, error);
    case Endpoint::stars: return read_number_request(params, true, limits, rq, error);
    case Endpoint::zone: return read_zone_request(params, limits, rq, error);
    // The page, health and unknown endpoints are answered in handle_request before any reading
    // starts.
    default: return -1;
  }
}

// A request with its centre in ICRS, whatever FRAME it was given in.
int read_request(Endpoint endpoint, const ParamList& params, const RequestLimits& limits, ServeRequest* rq,
                 std::string* error) {
  if (read_request_in_frame(endpoint, params, limits, rq, error) != 0) return -1;
  centre_to_icrs(rq);
  return 0;
}

}  // namespace

void handle_request(WorkerGetter worker, const RequestLimits& limits, std::string_view path,
                    std::string_view query, ServeReply* reply) {
  reply->status = kHttpOk;
  reply->rows = 0;
  reply->body.clear();
  const Endpoint endpoint = endpoint_of(path);
  if (endpoint == Endpoint::page) {
    reply->content_type = "text/html; charset=UTF-8";
    reply->body = page_html();
    return;
  }
  if (endpoint == Endpoint::health) {
    reply->content_type = "text/plain; charset=UTF-8";
    reply->body = "ok\n";
    return;
  }
  // Endpoint::unknown is not /scs, so the 404 status is kept.
  if (endpoint == Endpoint::unknown) {
    error_reply(endpoint, AnswerFormat::text, kHttpNotFound, "no such page", reply);
    return;
  }
  ParamList params;
  std::string error;
  // The parameters could not be read, so FORMAT is unknown and the error goes out as a VOTable:
  // status 200 on /scs, 400 elsewhere.
  if (parse_query_string(query, limits, &params, &error) != 0) {
    error_reply(endpoint, AnswerFormat::votable, kHttpBadRequest, error, reply);
    return;
  }
  const AnswerFormat format = error_format(params);
  ServeRequest rq;
  if (read_request(endpoint, params, limits, &rq, &error) != 0) {
    error_reply(endpoint, format, kHttpBadRequest, error, reply);
    return;
  }
  // Kept per worker thread, so that its record vector grows once.
  thread_local QueryAnswer answer;
  // worker() is first called here, so a thread makes its worker only when it runs a query. A
  // status of -2 is reported as a timeout (504) and any other nonzero status as 500, with
  // answer.message as the text.
  const int status = run_query(worker(), rq, &answer);
  if (status != 0) {
    error_reply(endpoint, format, status == -2 ? kHttpTimeout : kHttpServerError, answer.message, reply);
    return;
  }
  reply->rows = static_cast<long>(answer.records.size());
  // The chart ignores FORMAT and always answers with SVG.
  if (endpoint == Endpoint::chart) {
    reply->content_type = "image/svg+xml";
    reply->body = chart_svg(rq, answer);
    return;
  }
  reply->content_type = content_type(rq.format);
  switch (rq.format) {
    case AnswerFormat::votable: write_votable(reply->body, rq, answer); break;
    case AnswerFormat::csv: write_csv(reply->body, rq, answer); break;
    case AnswerFormat::text: write_text(reply->body, rq, answer); break;
  }
}

void busy_reply(std::string_view path, ServeReply* reply) {
  // The same rule as other errors applies: /scs clients get status 200 with a VOTable error, and
  // other endpoints get 503.
  error_reply(endpoint_of(path), AnswerFormat::votable, kHttpBusy, "the server is busy; try again", reply);
}

}  // namespace vorn
