#include "output/text_sink.h"

#include "core/console.h"
#include "output/format.h"

namespace vorn {

namespace {

int begin(void* user, TargetKind kind, const char* text) {
  const TextWriter& w = *static_cast<TextWriter*>(user);
  switch (kind) {
    case TargetKind::kCenter:
      out_printf("#Center: %s\n", text);
      break;
    case TargetKind::kZone:
      out_printf("#VORN Zone %s\n", text);
      break;
    case TargetKind::kNumber:
    case TargetKind::kRange:
    case TargetKind::kWholeSky:
      out_printf("#VORN %s\n", text);
      break;
  }
  // The notes of --epoch and --frame stand between the identification line
  // and the header.
  if (w.epoch >= 0) out_printf("#Epoch: J%d.%03d\n", w.epoch / 1000, w.epoch % 1000);
  if (w.show_icrs_center && kind == TargetKind::kCenter) {
    out_printf("#ICRS Center: %.9f %+.9f\n", w.icrs_ra, w.icrs_dec);
  }
  out_printf("%s\n", edit_header(w.edit_flags));
  return out_failed() ? -1 : 0;
}

int end(void*, const TargetSummary& s) {
  if (s.truncated) {
    out_printf("#+++Truncated to %d out of %ld matches (%ld tested)\n", s.max_records, static_cast<long>(s.matches),
               static_cast<long>(s.tested));
  } else {
    out_printf("#--- %ld matches (%ld tested)\n", static_cast<long>(s.matches), static_cast<long>(s.tested));
  }
  return out_failed() ? -1 : 0;
}

void message(void*, MessageChannel channel, const char* text, size_t length) { console_message(channel, text, length); }

}  // namespace

Sink text_sink(TextWriter& writer) {
  Sink sink;
  sink.user = &writer;
  sink.target_begin = begin;
  sink.record = text_sink_record;
  sink.target_end = end;
  sink.message = message;
  return sink;
}

}  // namespace vorn
