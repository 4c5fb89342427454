// Every input that fuzzing found (tests/fuzz/regressions/<target>/<name>) replayed through the
// parser's ordinary entry, with the refusal or result that the parser gives it now.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzzinput.h"
#include "peimage.h"
#include "uiimagedecode.h"
#include "uiresourcezip.h"
#include "uivalues.h"

namespace {

// Reads the stored input whole from QLM_FUZZ_REGRESSIONS/<target>/<name> as raw bytes. A file that
// cannot be opened fails the current test but does not stop it: the stream yields nothing, so the
// caller gets an empty vector.
std::vector<BYTE> Finding(const std::string& target, const std::string& name) {
  std::ifstream file(std::string(QLM_FUZZ_REGRESSIONS) + "/" + target + "/" + name,
                     std::ios::binary);
  EXPECT_TRUE(file.good()) << target << "/" << name;
  return std::vector<BYTE>(std::istreambuf_iterator<char>(file), {});
}

TEST(FuzzFindings, MarkupNumbersBeyond32BitsStayAtTheLimit) {
  const std::vector<BYTE> finding = Finding("values", "int-overflow");
  // The finding is read as UTF-16 text and fed to both markup parsers, which must clamp the
  // oversized number to INT_MAX instead of wrapping.
  const std::wstring text = Utf16Text(finding.data(), finding.size());
  EXPECT_EQ(ParseMarkupInt(text.c_str()), 2147483647);
  EXPECT_EQ(ParseMarkupRect(text.c_str()).left, 2147483647);
  // The negative side clamps to INT_MIN. It is written as -2147483647 - 1 because the literal
  // 2147483648 does not fit in an int.
  EXPECT_EQ(ParseMarkupInt(L"-99999999999"), -2147483647 - 1);
  EXPECT_EQ(ParseImageRect(L"1,-99999999999").top, -2147483647 - 1);
}

TEST(FuzzFindings, RasterImagesThatWouldOverrunOrExhaustTheDecoderAreRefused) {
  for (const char* name : {"jpeg-huffman-overflow", "jpeg-huffman-overflow-fill",
                           "jpeg-huffman-overflow-cut-short", "huge-dimensions",
                           "png-chunk-beyond-file"}) {
    SCOPED_TRACE(name);
    std::vector<BYTE> rgba;
    int width = 0;
    int height = 0;
    // Each named finding must be refused. The pixel buffer must stay empty, so a refusal never
    // hands back a partly filled image.
    EXPECT_FALSE(DecodeRasterImage(Finding("rasterimage", name), rgba, width, height));
    EXPECT_TRUE(rgba.empty());
  }
}

TEST(FuzzFindings, SvgEdgesRoundedOutsideTheColumnsRenderWithinTheBitmap) {
  std::vector<BYTE> input = Finding("svgimage", "raster-column-overflow");
  ASSERT_FALSE(input.empty());
  // The first byte of the fuzz input chooses the scale and is not part of the SVG text. An even
  // byte gives 1.0 and an odd byte gives 2.0, so a first byte of 0x03 renders at twice the size.
  const double scale = input[0] % 2 == 0 ? 1.0 : 2.0;
  std::vector<BYTE> document(input.begin() + 1, input.end());
  std::vector<BYTE> rgba;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(DecodeSvgImage(document, scale, rgba, width, height));
  // The buffer must hold exactly four bytes per pixel: 10 by 3 pixels gives 120 bytes. The cast to
  // size_t comes before the multiplication, so the product is not computed in int.
  EXPECT_EQ(rgba.size(), static_cast<size_t>(width) * height * 4);
}

TEST(FuzzFindings, SvgSizeBeyondEveryBitmapIsRefusedBeforeItBecomesPixels) {
  std::vector<BYTE> input = Finding("svgimage", "size-beyond-int");
  ASSERT_FALSE(input.empty());
  // The leading scale byte is dropped as in the other SVG case, but the scale is fixed at 1.0. The
  // refusal must come from the declared size alone.
  std::vector<BYTE> document(input.begin() + 1, input.end());
  std::vector<BYTE> rgba;
  int width = 0;
  int height = 0;
  EXPECT_FALSE(DecodeSvgImage(document, 1.0, rgba, width, height));
  EXPECT_TRUE(rgba.empty());
}

TEST(FuzzFindings, ZipEntryClaimingMorePackedBytesThanTheArchiveFailsToUnzip) {
  std::vector<BYTE> zip = Finding("skinzip", "packed-size-beyond-archive");
  // Opening the archive succeeds. The false packed size is only met when the entry is read, which
  // is why the read result and not the open is checked.
  auto archive = CSkinArchive::OpenMemory(zip.data(), zip.size(), L"");
  ASSERT_TRUE(archive);
  std::vector<BYTE> bytes;
  // The 4 MiB limit passed to Read is well above anything the entry could hold, so kUnzipFailed
  // comes from the packed size and not from the limit.
  EXPECT_EQ(archive->Read(L"Layout/Layout.xml", 4 * 1024 * 1024, bytes),
            CSkinArchive::ReadResult::kUnzipFailed);
  EXPECT_TRUE(bytes.empty());
}

// Dropping a signature cut the image at the certificate table's offset, there inside the
// headers (at 64, and at 0 with a size that reaches the end of the file), which the writer
// then wrote beyond.
TEST(FuzzFindings, ProgramsWhoseCertificateTableClaimsTheirHeadersTakeNoResources) {
  for (const char* name : {"certificate-table-in-headers", "certificate-table-at-zero"}) {
    SCOPED_TRACE(name);
    const std::vector<BYTE> finding = Finding("peimage", name);
    std::string image(finding.begin(), finding.end());
    std::string error;
    // A single small named resource is enough to reach the certificate-table check. The failure
    // must show both as a false return and as this exact error text.
    EXPECT_FALSE(AddResources(image, {{ResourceId::Named("LUA"), ResourceId::Named("X"), "x"}},
                              error));
    EXPECT_EQ(error, "damaged certificate table");
  }
}

}  // namespace
