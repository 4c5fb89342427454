/*
 * Keeps one paint manager's skin resources in its own tables and falls back to process-wide tables
 * held in a function-local static, so every lookup tries the manager's entry first and the shared
 * one second. Add calls store into the shared tables when their shared flag or forceShared_ is
 * set. Fonts are made at the manager's current DPI scale; SetResourceDPI drops the images and
 * parsed draw infos and rebuilds the fonts when the scale changes. The shared tables live until
 * TermShared, and font files registered by a manager are released when it is destroyed.
 */
#include "uiskinresources.h"

#include <cwctype>
#include <string>

#include "hosttexts.h"
#include "uiresource.h"

namespace {

// Class-level state shared by every paint manager of the process.
struct SharedResources {
  std::map<std::wstring, std::unique_ptr<ImageInfo>> images;
  std::map<std::wstring, std::unique_ptr<FontInfo>> fonts;
  // Created lazily by EnsureSharedDefaultFont; null after TermShared until the next manager is
  // built or a default font is requested.
  std::unique_ptr<FontInfo> defaultFont;
  // The colours each new manager copies in its constructor.
  CSkinResources::DefaultColors colors;
  std::map<std::wstring, std::wstring> defaultAttributes;
  std::map<std::wstring, std::wstring> styles;
};

// The own table's entry, else the shared table's; null when neither has the key.
const std::wstring* FindText(const std::map<std::wstring, std::wstring>& own,
                             const std::map<std::wstring, std::wstring>& shared,
                             const std::wstring& key) {
  // An own entry shadows a shared entry with the same key.
  auto found = own.find(key);
  if (found != own.end()) return &found->second;
  found = shared.find(key);
  return found != shared.end() ? &found->second : nullptr;
}

// A function-local static, so the tables are built on first use, whatever the order of static
// initialisation.
SharedResources& Shared() {
  static SharedResources shared;
  return shared;
}

// The shared default font: the system default GUI font with the "default" character set.
void EnsureSharedDefaultFont() {
  SharedResources& shared = Shared();
  // Runs its body only while there is no shared default font: on first use and again after
  // TermShared. Each time it does, it also resets the shared colours to their built-in values.
  if (shared.defaultFont != nullptr) return;
  LOGFONTW lf = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  auto info = std::make_unique<FontInfo>();
  info->face = lf.lfFaceName;
  // lfHeight may be negative (a character height) or positive (a cell height); only its magnitude
  // is kept, so -12 and 12 both give size 12.
  info->size = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  info->bold = lf.lfWeight >= FW_BOLD;
  info->underline = lf.lfUnderline != FALSE;
  info->italic = lf.lfItalic != FALSE;
  // The face comes from the stock font, but the font is made again with DEFAULT_CHARSET;
  // ResetDPIAssets passes the same set when it rebuilds this font.
  lf.lfCharSet = DEFAULT_CHARSET;
  info->font = CreateFontIndirectW(&lf);
  shared.defaultFont = std::move(info);
  shared.colors = CSkinResources::DefaultColors();
}

}  // namespace

// Copies the shared colours, so later shared colour changes reach only managers built afterwards.
CSkinResources::CSkinResources() {
  EnsureSharedDefaultFont();
  colors_ = Shared().colors;
}

CSkinResources::~CSkinResources() {
  // Each handle came from AddFontFile; the registered fonts stay usable until this manager is
  // destroyed.
  for (HANDLE registration : fontFiles_) RemoveFontMemResourceEx(registration);
}

// The shared colours are left as they are; a shared default font is made again on the next demand.
void CSkinResources::TermShared() {
  SharedResources& shared = Shared();
  shared.images.clear();
  shared.fonts.clear();
  shared.defaultFont.reset();
  shared.defaultAttributes.clear();
  shared.styles.clear();
}

// ---- DPI ----

void CSkinResources::SetResourceDPI(int dpi) {
  GetDPIObj()->SetDPI(dpi);
  ResetDPIAssets();
}

void CSkinResources::ResetDPIAssets() {
  // The draw infos and the manager's own images are dropped; shared images are kept. Fonts are
  // rebuilt in place, so FontInfo pointers handed out earlier stay valid while their HFONT
  // changes.
  RemoveAllDrawInfos();
  RemoveAllImages(false);
  for (auto& font : fonts_) RebuildFont(*font.second);
  if (defaultFont_ != nullptr) RebuildFont(*defaultFont_);
  // Shared fonts are rebuilt at this manager's scale, and every other manager sees the result.
  for (auto& font : Shared().fonts) RebuildFont(*font.second);
  if (Shared().defaultFont != nullptr) RebuildFont(*Shared().defaultFont, DEFAULT_CHARSET);
}

void CSkinResources::RebuildFont(FontInfo& info, BYTE charset) {
  HFONT font = CreateSkinFont(info.face, info.size, GetDPIObj()->GetScale(), info.bold,
                              info.underline, info.italic, charset);
  // When the new font cannot be made, the old font and its metrics stay.
  if (font == nullptr) return;
  if (info.font != nullptr) DeleteObject(info.font);
  info.font = font;
  // Cleared before the read so that the metrics belong to the new font.
  info.hasMetrics = false;
  ReadFontMetrics(paintDC_, info);
}

// ---- Images ----

const ImageInfo* CSkinResources::GetImage(const std::wstring& name) const {
  auto own = images_.find(name);
  if (own != images_.end()) return own->second.get();
  auto shared = Shared().images.find(name);
  return shared != Shared().images.end() ? shared->second.get() : nullptr;
}

const ImageInfo* CSkinResources::AddImage(const std::wstring& name, const wchar_t* type,
                                           DWORD mask, bool useColourAdjust, bool shared,
                                           HINSTANCE module) {
  // An empty name loads nothing. With a resource type the name must begin with a digit, as a
  // numeric resource id; any other name gives null.
  if (name.empty()) return nullptr;
  bool resource = type != nullptr && *type != 0;
  if (resource && !std::iswdigit(name[0])) return nullptr;
  std::unique_ptr<ImageInfo> image = LoadSkinImage(name, type, mask, module);
  if (image == nullptr) return nullptr;
  image->useColourAdjust = useColourAdjust;
  // The unadjusted pixels are kept, 4 bytes each, so a colour adjustment can be applied again from
  // them; a 10 × 20 image keeps 800 bytes.
  if (useColourAdjust) {
    image->originalBits.assign(image->bits,
                               image->bits + static_cast<size_t>(image->width) * image->height * 4);
  }
  const ImageInfo* added = image.get();
  // An entry of the same name is replaced and freed, so pointers returned for it earlier no longer
  // hold.
  ImageTable& table = shared || forceShared_ ? Shared().images : images_;
  table[name] = std::move(image);
  return added;
}

const ImageInfo* CSkinResources::FindOrLoadImage(const std::wstring& name, const wchar_t* type,
                                                  DWORD mask, bool useColourAdjust,
                                                  HINSTANCE module) {
  // Loads only on a miss. AddImage stores into the manager's table unless forceShared_ redirects
  // it, and the second GetImage finds the image in either table, or gives null when loading
  // failed.
  const ImageInfo* image = GetImage(name);
  if (image != nullptr) return image;
  AddImage(name, type, mask, useColourAdjust, false, module);
  return GetImage(name);
}

void CSkinResources::RemoveImage(const std::wstring& name, bool shared) {
  (shared ? Shared().images : images_).erase(name);
}

void CSkinResources::RemoveAllImages(bool shared) {
  (shared ? Shared().images : images_).clear();
}

const DrawInfo* CSkinResources::GetDrawInfo(const std::wstring& drawing,
                                             const std::wstring& modify) {
  // The key is the two strings joined, so a pair parses only once; the returned pointer lives
  // until RemoveAllDrawInfos, which ResetDPIAssets also calls.
  std::wstring key = drawing + modify;
  auto found = drawInfos_.find(key);
  if (found != drawInfos_.end()) return found->second.get();
  auto info = std::make_unique<DrawInfo>();
  ParseDrawInfo(drawing, modify, this, *info);
  const DrawInfo* parsed = info.get();
  drawInfos_.emplace(key, std::move(info));
  return parsed;
}

void CSkinResources::RemoveAllDrawInfos() { drawInfos_.clear(); }

// ---- Fonts ----

std::unique_ptr<FontInfo> CSkinResources::MakeFontInfo(const std::wstring& face, int size,
                                                        bool bold, bool underline, bool italic) {
  // The DPI scale goes into CreateSkinFont while the stored size stays unscaled, which lets
  // RebuildFont scale it again later.
  HFONT font = CreateSkinFont(face, size, GetDPIObj()->GetScale(), bold, underline, italic);
  if (font == nullptr) return nullptr;
  auto info = std::make_unique<FontInfo>();
  info->font = font;
  info->face = face;
  info->size = size;
  info->bold = bold;
  info->underline = underline;
  info->italic = italic;
  ReadFontMetrics(paintDC_, *info);
  return info;
}

HFONT CSkinResources::AddFont(int id, const std::wstring& face, int size, bool bold,
                               bool underline, bool italic, bool shared) {
  std::unique_ptr<FontInfo> info = MakeFontInfo(face, size, bold, underline, italic);
  if (info == nullptr) return nullptr;
  HFONT font = info->font;
  FontTable& table = shared || forceShared_ ? Shared().fonts : fonts_;
  // Keyed by the decimal text of id, the form GetFontInfo looks up; an id added twice replaces the
  // earlier font.
  table[std::to_wstring(id)] = std::move(info);
  return font;
}

void CSkinResources::SetDefaultFont(const std::wstring& face, int size, bool bold, bool underline,
                                     bool italic, bool shared) {
  std::unique_ptr<FontInfo> info = MakeFontInfo(face, size, bold, underline, italic);
  if (info == nullptr) return;
  (shared || forceShared_ ? Shared().defaultFont : defaultFont_) = std::move(info);
}

FontInfo* CSkinResources::GetDefaultFontInfo() {
  // The manager's own default comes first, else the shared one, made on demand, so the result is
  // not null.
  FontInfo* info = defaultFont_ != nullptr ? defaultFont_.get() : nullptr;
  if (info == nullptr) {
    EnsureSharedDefaultFont();
    info = Shared().defaultFont.get();
  }
  return info;
}

FontInfo* CSkinResources::GetFontInfo(int id) {
  FontInfo* info = nullptr;
  // A negative id skips both tables and gives the default font; an id neither table has does the
  // same.
  if (id >= 0) {
    std::wstring key = std::to_wstring(id);
    auto own = fonts_.find(key);
    if (own != fonts_.end()) {
      info = own->second.get();
    } else {
      auto shared = Shared().fonts.find(key);
      if (shared != Shared().fonts.end()) info = shared->second.get();
    }
  }
  if (info == nullptr) info = GetDefaultFontInfo();
  // Metrics are read lazily, through the paint DC or, before a window is attached, the screen DC.
  if (info != nullptr && !info->hasMetrics) {
    if (paintDC_ != nullptr) {
      ReadFontMetrics(paintDC_, *info);
    } else {
      HDC screen = GetDC(nullptr);
      ReadFontMetrics(screen, *info);
      ReleaseDC(nullptr, screen);
    }
  }
  return info;
}

HFONT CSkinResources::GetFont(int id) {
  FontInfo* info = GetFontInfo(id);
  return info != nullptr ? info->font : nullptr;
}

bool CSkinResources::AddFontFile(const std::wstring& name) {
  std::vector<BYTE> bytes;
  // The registration is private to the process; its handle is kept so that the destructor can
  // remove it.
  if (!ReadSkinAssetFile(name, bytes)) return false;
  DWORD count = 0;
  HANDLE registration =
      AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &count);
  if (registration == nullptr) return false;
  fontFiles_.push_back(registration);
  return true;
}

// ---- Default attribute lists and styles ----

void CSkinResources::AddDefaultAttributeList(const std::wstring& element,
                                             const std::wstring& list, bool shared) {
  (shared || forceShared_ ? Shared().defaultAttributes : defaultAttributes_)[element] = list;
}

const std::wstring* CSkinResources::GetDefaultAttributeList(const std::wstring& element) const {
  // The manager's list wins over a shared list for the same element.
  return FindText(defaultAttributes_, Shared().defaultAttributes, element);
}

void CSkinResources::AddStyle(const std::wstring& name, const std::wstring& list, bool shared) {
  (shared || forceShared_ ? Shared().styles : styles_)[name] = list;
}

const std::wstring* CSkinResources::GetStyle(const std::wstring& name) const {
  return FindText(styles_, Shared().styles, name);
}

// ---- Texts ----

std::wstring CSkinResources::ResolveSkinTexts(const std::wstring& value) {
  // A value with no reference is returned unchanged, and the string files are read only when the
  // first reference appears; the CSkinStrings object is then kept for the manager's life.
  if (value.find(L"%[") == std::wstring::npos) return value;
  if (!strings_) strings_ = std::make_unique<CSkinStrings>(HostLanguage());
  return strings_->Resolve(value);
}

// ---- Default colours ----

void CSkinResources::SetDefaultDisabledColor(DWORD color, bool shared) {
  (shared ? Shared().colors : colors_).disabled = color;
}

// As with each colour setter here, shared changes only the shared copy, which managers copy when
// they are built, and this manager's own colour stays; forceShared_ is not consulted.
void CSkinResources::SetDefaultFontColor(DWORD color, bool shared) {
  (shared ? Shared().colors : colors_).text = color;
}

void CSkinResources::SetDefaultLinkFontColor(DWORD color, bool shared) {
  (shared ? Shared().colors : colors_).link = color;
}

void CSkinResources::SetDefaultLinkHoverFontColor(DWORD color, bool shared) {
  (shared ? Shared().colors : colors_).linkHover = color;
}

void CSkinResources::SetDefaultSelectedBkColor(DWORD color, bool shared) {
  (shared ? Shared().colors : colors_).selectedBackground = color;
}
