/*
 * Fills, gradients, frames and clip regions drawn with the toolkit's 0xAARRGGBB colours. Solid and
 * gradient fills turn the colour into a tiny premultiplied pixel block and alpha-blend it
 * stretched over the target, so translucent colours mix with what is already drawn. Patterned and
 * rounded outlines are drawn with a GDI pen instead. CRenderClip narrows the device context's clip
 * region for its lifetime and puts the earlier clip back when it is destroyed.
 */
#include "uidraw.h"

#include <algorithm>
#include <vector>

#include "uialphablend.h"
#include "uigdiselection.h"
#include "uimemorybitmap.h"
#include "uivalues.h"

namespace {

BYTE Alpha(DWORD color) { return static_cast<BYTE>(color >> 24); }

// 0xAARRGGBB as a premultiplied B, G, R, A pixel.
DWORD Premultiplied(DWORD color) {
  DWORD a = Alpha(color);
  // Each channel is scaled by alpha. Example: 0x80FF0000 gives a = 128 and r = 255 * 128 / 255 =
  // 128, so the pixel is 0x80800000.
  DWORD r = (color >> 16 & 0xFF) * a / 255;
  DWORD g = (color >> 8 & 0xFF) * a / 255;
  DWORD b = (color & 0xFF) * a / 255;
  return a << 24 | r << 16 | g << 8 | b;
}

// Blends a premultiplied top-down pixel block over dc at (x, y), stretched to width × height.
void BlendBlock(HDC dc, int x, int y, int width, int height, const std::vector<DWORD>& pixels,
                int blockWidth, int blockHeight) {
  if (width <= 0 || height <= 0) return;
  MemoryBitmap block(dc, blockWidth, blockHeight);
  if (!block.Valid()) return;
  std::copy(pixels.begin(), pixels.end(), block.Bits());
  // The system AlphaBlend is used when available, otherwise the software blend with constant alpha
  // 255. AC_SRC_ALPHA makes both use the block's per-pixel premultiplied alpha.
  AlphaBlendFunction alphaBlend = SystemAlphaBlend();
  if (alphaBlend != nullptr) {
    BLENDFUNCTION function = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    alphaBlend(dc, x, y, width, height, block.Dc(), 0, 0, blockWidth, blockHeight, function);
  } else {
    SoftwareAlphaBlend(dc, x, y, width, height, block.Bitmap(), 0, 0, blockWidth, blockHeight,
                       255);
  }
}

}  // namespace

void DrawColor(HDC dc, const RECT& rect, DWORD color) {
  // A fully transparent colour draws nothing and allocates no bitmap.
  if (Alpha(color) == 0) return;
  BlendBlock(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
             {Premultiplied(color)}, 1, 1);
}

void DrawGradient(HDC dc, const RECT& rect, DWORD first, DWORD second, bool vertical) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int steps = vertical ? height : width;
  if (width <= 0 || height <= 0) return;
  // One pixel across, one step per pixel along the gradient, stretched across.
  std::vector<DWORD> pixels(steps);
  for (int i = 0; i < steps; ++i) {
    DWORD mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      int a = first >> shift & 0xFF;
      int b = second >> shift & 0xFF;
      // Every byte, alpha included, is interpolated separately and then premultiplied. Example:
      // with steps = 3, a = 0 and b = 255, the three pixels get 0, 127 and 255. A single step uses
      // the first colour.
      int value = steps > 1 ? a + (b - a) * i / (steps - 1) : a;
      mixed |= static_cast<DWORD>(value) << shift;
    }
    pixels[i] = Premultiplied(mixed);
  }
  // A vertical gradient is a 1-wide, steps-tall block; a horizontal one is steps wide and 1 tall.
  // Either is stretched over the whole rectangle.
  if (vertical) {
    BlendBlock(dc, rect.left, rect.top, width, height, pixels, 1, steps);
  } else {
    BlendBlock(dc, rect.left, rect.top, width, height, pixels, steps, 1);
  }
}

void DrawRect(HDC dc, const RECT& rect, int size, DWORD color, int style) {
  if (size <= 0) return;
  if (style == PS_SOLID) {
    // The side strips run only between the top and bottom strips, so no corner is blended twice; a
    // translucent colour would otherwise come out darker at the corners.
    DrawColor(dc, RECT{rect.left, rect.top, rect.right, rect.top + size}, color);
    DrawColor(dc, RECT{rect.left, rect.bottom - size, rect.right, rect.bottom}, color);
    DrawColor(dc, RECT{rect.left, rect.top + size, rect.left + size, rect.bottom - size}, color);
    DrawColor(dc, RECT{rect.right - size, rect.top + size, rect.right, rect.bottom - size}, color);
    return;
  }
  // Other pen styles draw a GDI outline with a hollow brush, so the inside is left untouched.
  GdiSelection pen(dc, CreatePen(style, size, ColorRefOf(color)), GdiSelection::kOwned);
  GdiSelection noBrush(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

void DrawRoundRect(HDC dc, const RECT& rect, int width, int height, int size, DWORD color,
                   int style) {
  if (size <= 0 || Alpha(color) == 0) return;
  GdiSelection pen(dc, CreatePen(style, size, ColorRefOf(color)), GdiSelection::kOwned);
  GdiSelection noBrush(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, width, height);
}

void FillRoundRect(HDC dc, const RECT& rect, int width, int height, DWORD color) {
  // The fill is clipped to where the rectangle and the rounded rectangle overlap. The +1 on the
  // right and bottom is there because GDI regions leave out their right and bottom edges.
  CRenderClip clip(dc, rect, rect, width, height);
  DrawColor(dc, rect, color);
}

void DrawRoundFrame(HDC dc, const RECT& rect, int width, int height, int size, DWORD color) {
  if (size <= 0) return;
  HRGN frame = CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, width,
                                  height);
  // The frame is the outer rounded region minus an inner one inset by size. The inner corner
  // ellipses shrink by 2 * size, never below 0. Example: width 10 with size 2 gives 6.
  HRGN inside = CreateRoundRectRgn(rect.left + size, rect.top + size, rect.right - size + 1,
                                   rect.bottom - size + 1, std::max(0, width - 2 * size),
                                   std::max(0, height - 2 * size));
  CombineRgn(frame, frame, inside, RGN_DIFF);
  DeleteObject(inside);
  CRenderClip clip(dc, frame);
  DrawColor(dc, rect, color);
}

CRenderClip::CRenderClip(HDC dc, HRGN region) : dc_(dc) { Narrow(region); }

CRenderClip::CRenderClip(HDC dc, const RECT& rect) : dc_(dc) {
  Narrow(CreateRectRgnIndirect(&rect));
}

CRenderClip::CRenderClip(HDC dc, const RECT& rect, const RECT& item, int width, int height)
    : dc_(dc) {
  HRGN region = CreateRectRgnIndirect(&rect);
  HRGN round = CreateRoundRectRgn(item.left, item.top, item.right + 1, item.bottom + 1, width,
                                  height);
  CombineRgn(region, region, round, RGN_AND);
  DeleteObject(round);
  Narrow(region);
}

void CRenderClip::Narrow(HRGN region) {
  old_ = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 only when the DC already has a clip region. The new region is then ANDed
  // with it, so a nested clip can only narrow. The region can be deleted because ExtSelectClipRgn
  // keeps a copy.
  hadRegion_ = GetClipRgn(dc_, old_) == 1;
  ExtSelectClipRgn(dc_, region, hadRegion_ ? RGN_AND : RGN_COPY);
  DeleteObject(region);
}

CRenderClip::~CRenderClip() {
  // Puts the earlier clip back, or removes clipping when there was none before.
  SelectClipRgn(dc_, hadRegion_ ? old_ : nullptr);
  DeleteObject(old_);
}
