// SHA-256 (FIPS 180-4), for the catalogue manifest: small and self-contained,
// so that the generator needs no cryptography library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn {

struct Sha256 {
  uint32_t state[8];
  uint8_t block[64];
  size_t used;       // bytes waiting in block
  uint64_t length;   // bytes hashed so far
};

void sha256_start(Sha256* s);
void sha256_add(Sha256* s, const uint8_t* bytes, size_t n);
// The digest as 64 lowercase hexadecimal digits, as sha256sum prints it.
std::string sha256_hex(Sha256* s);

}  // namespace vorn
