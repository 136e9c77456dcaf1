// Record decoding and the three code rules.
#include "store/record_decode.h"

void decode_record(StarRecord* rec) { decode_at_cursor(rec); }

int32_t decode_mag(int code, const ChunkTables& tables) { return mag_rule(static_cast<uint32_t>(code), tables); }

int32_t decode_pm(int code, const ChunkTables& tables) { return pm_rule(static_cast<uint32_t>(code), tables); }

int32_t decode_nobs(int code, const ChunkTables& tables) { return nobs_rule(static_cast<uint32_t>(code), tables); }
