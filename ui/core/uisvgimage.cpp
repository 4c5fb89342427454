#include <cmath>

#include "svg/svgrender.h"
#include "uiimagedecode.h"

bool DecodeSvgImage(const std::vector<BYTE>& bytes, double scale, std::vector<BYTE>& rgba,
                    int& width, int& height) {
  if (bytes.empty()) return false;
  const char* data = reinterpret_cast<const char*>(bytes.data());
  double documentWidth = 0;
  double documentHeight = 0;
  if (!SvgIntrinsicSize(data, bytes.size(), documentWidth, documentHeight)) return false;
  // The document size is truncated to whole pixels before scaling. A size that no bitmap
  // could have (or no number at all) is refused before it is converted to pixels.
  constexpr double kMaxSide = 1 << 20;
  const double scaledWidth = std::trunc(documentWidth) * scale;
  const double scaledHeight = std::trunc(documentHeight) * scale;
  if (!(scaledWidth >= 1 && scaledHeight >= 1 && scaledWidth <= kMaxSide &&
        scaledHeight <= kMaxSide)) {
    return false;
  }
  width = static_cast<int>(scaledWidth);
  height = static_cast<int>(scaledHeight);
  SvgBitmap bitmap;
  if (!RenderSvgToSize(data, bytes.size(), width, height, bitmap)) return false;
  rgba.swap(bitmap.rgba);
  return true;
}
