// The catalogue manifest: its digest, the file vorn-mkcat writes beside the
// zone files, and what vorn-mkcat --check makes of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/store.h"
#include "support/test_support.h"
#include "tools/mkcat/manifest.h"
#include "tools/mkcat/sha256.h"

namespace vorn {

namespace {

// Feeds text to sha256_add in pieces of `piece` bytes, with a shorter last piece, between
// sha256_start and sha256_hex. For example, 100 bytes in pieces of 64 go in as 64 then 36. Empty
// text runs no add at all.
std::string digest_of(const std::string& text, size_t piece) {
  Sha256 h;
  sha256_start(&h);
  for (size_t at = 0; at < text.size(); at += piece) {
    const size_t n = std::min(piece, text.size() - at);
    sha256_add(&h, reinterpret_cast<const uint8_t*>(text.data()) + at, n);
  }
  return sha256_hex(&h);
}

TEST(Sha256, GivesTheStandardVectorsInPiecesOfAnySize) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // Piece sizes 1, 55, 64 and 65 fall below, on and above the 64-byte block. 1 << 20 exceeds
    // even the million-byte text, so that text goes in as a single add.
    for (size_t piece : {size_t{1}, size_t{55}, size_t{64}, size_t{65}, size_t{1} << 20}) {
      EXPECT_EQ(digest_of(c.text, piece), c.digest) << c.text.size() << " bytes in pieces of " << piece;
    }
  }
}

// Lengths around the block size and its padding limit, against sha256sum.
TEST(Sha256, AgreesWithSha256sum) {
  TempDir dir;
  // The content (i * 131 + n) % 251 differs for each length and includes NUL bytes. sha256sum
  // prints the hex digest first, so its first 64 characters are compared.
  for (size_t n : {55, 56, 63, 64, 119, 120, 1000, 65537}) {
    std::string text(n, '\0');
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>((i * 131 + n) % 251);
    const std::string path = dir.path + "/f";
    write_file(path, text);
    RunResult r = run_program({"/usr/bin/sha256sum", path});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 64), digest_of(text, 64)) << n;
  }
}

// Runs the vorn-mkcat program named by VORN_MKCAT_EXE with the given arguments and returns its
// exit status, stdout and stderr.
RunResult mkcat(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VORN_MKCAT_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv);
}

// The expected manifest line is "name bytes stars hex" plus a line end, taken from the file's real
// size and sha256sum's digest, so the test does not depend on the hashing code it checks.
std::string manifest_line(const std::string& dir, const std::string& name, int64_t stars) {
  const std::string path = dir + "/" + name;
  RunResult r = run_program({"/usr/bin/sha256sum", path});
  return name + " " + std::to_string(read_file(path).size()) + " " + std::to_string(stars) + " " +
         r.out.substr(0, 64) + "\n";
}

// Star count of a zone, the same difference of zone_start bounds that the generator tests expect.
int64_t stars_of(int zone) { return zone_start[zone] - zone_start[zone - 1]; }

constexpr char kHeading[] = "# VORN1 catalogue manifest: zone file, bytes, stars, SHA-256\n";

TEST(Manifest, WrittenWithTheCatalogueAndVerifiedByTheCheck) {
  TempDir dir;
  // The manifest must be the heading followed by one line per zone file in zone order, after which
  // --check exits 0 and reports 2 matches.
  ASSERT_EQ(mkcat({"-q", "-z", "168-169", "-L", "168", dir.path}).status, 0);
  EXPECT_EQ(read_file(dir.path + "/manifest.txt"),
            kHeading + manifest_line(dir.path, "z168.bin", stars_of(168)) + manifest_line(dir.path, "z169.bin", stars_of(169)));
  RunResult r = mkcat({"--check", "-z", "168-169", dir.path});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\nmanifest: 2 zone files match manifest.txt\n"), std::string::npos) << r.out;
}

TEST(Manifest, ACatalogueWithoutOneIsNotVerifiedAndGetsOneOnRequest) {
  TempDir dir;
  ASSERT_EQ(mkcat({"-q", "-z", "169", dir.path}).status, 0);
  // Without manifest.txt, --check still exits 0 but reports the manifest as not verified.
  // --write-manifest then rebuilds it from the zone file present.
  ASSERT_EQ(unlink((dir.path + "/manifest.txt").c_str()), 0);
  RunResult r = mkcat({"--check", "-z", "169", dir.path});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nmanifest: not verified, " + dir.path + " holds no manifest.txt"), std::string::npos) << r.out;

  r = mkcat({"--write-manifest", dir.path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.path + "/manifest.txt"), kHeading + manifest_line(dir.path, "z169.bin", stars_of(169)));
  r = mkcat({"--check", "-z", "169", dir.path});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nmanifest: 1 zone files match manifest.txt\n"), std::string::npos) << r.out;
}

TEST(Manifest, WriteManifestErrors) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    std::string err_start;
  } cases[] = {
      {{"--write-manifest", dir.path}, "****No zone file in " + dir.path + " to name in a manifest\n"},
      {{"--write-manifest", "-z", "1", dir.path}, "****vorn-mkcat: --write-manifest takes a directory alone\n"},
      {{"--write-manifest", "--check", dir.path}, "****vorn-mkcat: --write-manifest takes a directory alone\n"},
      {{"--write-manifest"}, "****vorn-mkcat: give one catalogue directory\n"},
  };
  // Each misuse must exit 1 with stderr starting with err_start; rfind at position 0 tests for a
  // prefix.
  for (const auto& c : cases) {
    RunResult r = mkcat(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
  }
}

// Guards the mend: bytes flipped inside the records passed the check, and
// vorn then printed wrong values. Every flip at a sample of record offsets
// is caught, and so are a zone file gone, a cut one and one the manifest
// does not name.
TEST(Manifest, EveryDifferenceIsCaughtAndNamed) {
  TempDir dir;
  ASSERT_EQ(mkcat({"-q", "-z", "1,169", "-L", "none", dir.path}).status, 0);
  const std::string path = dir.path + "/z169.bin";
  const std::string good = read_file(path);
  const std::string manifest = read_file(dir.path + "/manifest.txt");
  // Roughly 23 offsets are sampled from byte 1000 onwards, and the flipped bit is at % 8 (byte
  // 1000 gets bit 0). Each flip must make --check exit 2, name z169.bin's SHA-256, and report it
  // as the one differing file.
  for (size_t at = 1000; at < good.size(); at += good.size() / 23) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ (1 << (at % 8)));
    write_file(path, bad);
    RunResult r = mkcat({"--check", "-z", "1,169", dir.path});
    EXPECT_EQ(r.status, 2) << "flip at byte " << at;
    EXPECT_NE(r.err.find("****Manifest: z169.bin has SHA-256 "), std::string::npos) << at << "\n" << r.err;
    EXPECT_NE(r.out.find("\nmanifest: 1 zone files differ from manifest.txt (z169.bin)\n"), std::string::npos)
        << r.out;
  }
  const struct {
    const char* what;
    std::string zone1;   // the bytes of z001.bin, or "-" for none
    std::string manifest;
    std::string message;
  } cases[] = {
      {"zone file gone", "-", manifest, "****Manifest: z001.bin is missing"},
      {"zone file cut", read_file(dir.path + "/z001.bin").substr(1), manifest, "****Manifest: z001.bin holds "},
      {"zone file not in the manifest", read_file(dir.path + "/z001.bin"),
       manifest.substr(0, manifest.find("z001.bin")) + manifest.substr(manifest.find("z169.bin")),
       "****Manifest: z001.bin is not in the manifest"},
  };
  // z169.bin is restored so that in the later cases only z001.bin and the manifest differ.
  write_file(path, good);
  const std::string zone1 = read_file(dir.path + "/z001.bin");
  for (const auto& c : cases) {
    if (c.zone1 == "-") {
      unlink((dir.path + "/z001.bin").c_str());
    } else {
      write_file(dir.path + "/z001.bin", c.zone1);
    }
    write_file(dir.path + "/manifest.txt", c.manifest);
    RunResult r = mkcat({"--check", "-z", "1,169", dir.path});
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
    // z001.bin is restored after each case, and manifest.txt is rewritten at the start of the
    // next, so no case inherits the previous one's damage.
    write_file(dir.path + "/z001.bin", zone1);
  }
}

}  // namespace

}  // namespace vorn
