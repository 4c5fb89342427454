// The rich edit on the platform's text services, in real (layered) windows: typing as the
// keyboard sends it and through real X key events, Enter and Tab, the text API, clipboard and
// context menu, undo, the client rectangle and the text drawn into it at 100 % and 200 %, the
// drawn caret and its blinking, the length limit, read-only boxes, the first click of
// autoselall and the tip of an empty box.
#include <gtest/gtest.h>
#include <windows.h>
#include <imm.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "hosttexts.h"
#include "skintestsupport.h"
#include "testsupport.h"
#include "uirichedit.h"
#include "uitestwindow.h"
#include "uitxtwinhost.h"

namespace {

// A layered 320 × 150 window with a white column that holds the given rich edits.
std::wstring EditWindow(const std::wstring& edits, const wchar_t* window = L"bktrans=\"true\"") {
  // The window attributes default to a transparent background and are replaced whole when a test
  // passes its own; font 1 is the default font the boxes refer to.
  return std::wstring(L"<Window size=\"320,150\" ") + window +
         L"><Font id=\"1\" name=\"WenQuanYi Micro Hei\" size=\"14\" default=\"true\"/>"
         L"<VerticalLayout bkcolor=\"#FFFFFFFF\" inset=\"10,10,10,10\" childpadding=\"10\">" +
         edits + L"</VerticalLayout></Window>";
}

// The installer's one-line folder box.
const wchar_t kPathEdit[] =
    L"<RichEdit name=\"edit\" height=\"34\" font=\"1\" align=\"left\" textcolor=\"#FF333333\" "
    L"RichEditDpiTextPadding=\"true\" textpadding=\"15,8,0,8\" TabSuppot=\"true\" "
    L"autoselall=\"false\" multiline=\"false\" rich=\"false\" CaretFollowTextColor=\"true\" "
    L"autohscroll=\"true\" transparent=\"true\" wantreturn=\"false\" valign=\"vcenter\" "
    L"nativebkcolor=\"#FFFFFFFF\"/>";

// Goes through GetInterface, so a control that is not a rich edit gives null instead of a wrong
// cast; an unknown name also gives null.
CRichEditUI* Edit(TestWindow& window, const wchar_t* name = L"edit") {
  CControlUI* control = window.Find(name);
  return control != nullptr ? static_cast<CRichEditUI*>(control->GetInterface(L"RichEdit"))
                            : nullptr;
}

// Each character as the keyboard sends it: key down, the character, key up, through the
// message loop's pre-message handling.
void Type(TestWindow& window, const std::wstring& text) {
  for (wchar_t character : text) {
    SHORT scan = VkKeyScanW(character);
    // VkKeyScanW returns the key in its low byte; a character with no key on the layout (-1) is
    // sent with VK_PROCESSKEY.
    WPARAM key = scan != -1 ? LOBYTE(scan) : VK_PROCESSKEY;
    window.Key(WM_KEYDOWN, key, 1);
    window.Key(WM_CHAR, character, 1);
    // The key-up lParam sets the previous-state and transition bits with a repeat count of 1, as a
    // real release has.
    window.Key(WM_KEYUP, key, 0xC0000001);
  }
}

// The enabled and greyed state of the items of an open popup menu.
struct MenuItem {
  // Command id of the item; the expected id lists hold 0 at the separators.
  UINT id;
  std::wstring text;
  bool grayed;
};

// A test window that reads the context menu while it is open and then closes it, pressing a
// key in it first when asked to.
class MenuWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  // Items of the first menu read; filled only while empty, so later idle messages of the same menu
  // add nothing.
  std::vector<MenuItem> items;
  // Counts menus read; as items is filled only while empty, a test must clear items before a
  // second menu can count.
  int opened = 0;
  // Key posted into the open menu; 0 closes the menu with EndMenu instead.
  WPARAM keyInMenu = 0;

 protected:
  LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam,
                              bool& handled) override {
    // WM_ENTERIDLE with MSGF_MENU comes while a menu's modal loop is idle; its lParam is the menu
    // window, and MN_GETHMENU yields the menu.
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
      HWND popup = reinterpret_cast<HWND>(lParam);
      auto menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
      if (menu != nullptr && items.empty()) {
        ++opened;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
          // Item texts longer than 63 characters would be cut.
          wchar_t text[64] = {};
          GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
          UINT state = GetMenuState(menu, i, MF_BYPOSITION);
          items.push_back(MenuItem{GetMenuItemID(menu, i), text, (state & MF_GRAYED) != 0});
        }
        // Posting the key lets the menu loop handle it as if typed, choosing the item whose
        // mnemonic matches.
        if (keyInMenu != 0) {
          ::PostMessageW(popup, WM_KEYDOWN, keyInMenu, 0);
        } else {
          EndMenu();
        }
      }
    }
    return TestWindow::HandleCustomMessage(message, wParam, lParam, handled);
  }
};

// Opens the context menu at a client point the way the system does after a right click.
void ContextMenuAt(TestWindow& window, int x, int y) {
  // The system sends WM_CONTEXTMENU with screen coordinates, so the client point is converted; the
  // pump lets the menu and the commands it starts finish.
  const POINT screen = window.ToScreen(x, y);
  ::SendMessageW(window.GetHWND(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window.GetHWND()),
                 MAKELPARAM(screen.x, screen.y));
  window.Pump(50);
}

// The bounding box of the pixels inside rect that differ from the white background.
RECT InkBox(const TestWindow& window, const RECT& rect) {
  // Starts inverted (left past right) so the first ink pixel sets each edge, and a rectangle
  // without ink stays empty for IsRectEmpty.
  RECT box = {rect.right, rect.bottom, rect.left, rect.top};
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      // Only opaque pure white counts as background; any other pixel, anti-aliased edges included,
      // is ink.
      if (window.Pixel(x, y) == 0xFFFFFFFF) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      // Right and bottom are exclusive, hence the +1.
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return box;
}

class RichEditTest : public SkinTest {
 protected:
  void TearDown() override {
    // SetAllDPI changes the scale of every window, so it is reset after each test; otherwise the
    // next test would start scaled.
    CPaintManagerUI::SetAllDPI(96);
    SkinTest::TearDown();
  }
};

TEST_F(RichEditTest, TheSkinsAttributesMakeAOneLineBoxAndUnknownOnesStayCustom) {
  TestWindow window(EditWindow(kPathEdit));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  ASSERT_NE(edit, nullptr);
  EXPECT_STREQ(edit->GetClass(), L"RichEdit");
  EXPECT_NE(edit->GetHost(), nullptr);
  // Only ES_AUTOHSCROLL: the one-line box gets no multi-line style and no other style bit.
  EXPECT_EQ(edit->GetWinStyle(), static_cast<DWORD>(ES_AUTOHSCROLL));
  EXPECT_FALSE(edit->IsWantReturn());
  EXPECT_FALSE(edit->IsRich());
  // valign and nativebkcolor are kept as custom attributes with their text unchanged.
  EXPECT_EQ(edit->GetCustomAttribute(L"valign"), L"vcenter");
  EXPECT_EQ(edit->GetCustomAttribute(L"nativebkcolor"), L"#FFFFFFFF");
  // Tab moves on from a one-line box; it is a tab stop with the I-beam cursor.
  EXPECT_EQ(edit->GetControlFlags(), static_cast<UINT>(UIFLAG_TABSTOP | UIFLAG_SETCURSOR));
}

// Attaching a tree requests no tab navigation: a box focused after the first layout keeps the
// focus through the next paints instead of passing it on to the next tab stop.
TEST_F(RichEditTest, ABoxFocusedAfterTheFirstLayoutKeepsTheFocusThroughLaterPaints) {
  TestWindow window(EditWindow(L"<RichEdit name=\"edit\" font=\"1\" multiline=\"false\"/>"
                               L"<RichEdit name=\"next\" font=\"1\" multiline=\"false\"/>"));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  edit->SetFocus();
  window.Paint();
  // Two paints: had attaching queued tab navigation, a paint would pass the focus to "next".
  window.Paint();
  EXPECT_EQ(window.GetPaintManager().GetFocus(), edit);
}

TEST_F(RichEditTest, TypedCharactersChangeTheTextAndNotifyEachKeyAndChange) {
  TestWindow window(EditWindow(kPathEdit));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  edit->SetFocus();
  window.ClearNotes();
  Type(window, L"D:\\a1");
  EXPECT_EQ(edit->GetText(), L"D:\\a1");
  // "D:\a1" is five characters, so five changes and five key-downs.
  EXPECT_EQ(window.Notes(kNotifyTextChanged).size(), 5u);
  std::vector<WPARAM> keys;
  for (const NotifyRecord& note : window.Notes(kNotifyKeyDown)) keys.push_back(note.wParam);
  std::vector<WPARAM> expected;
  for (wchar_t character : std::wstring(L"D:\\a1")) {
    // Type sends no Shift key-down, so the expected list holds just the low byte of each
    // character's key.
    expected.push_back(LOBYTE(VkKeyScanW(character)));
  }
  EXPECT_EQ(keys, expected);
  // Backspace reaches the services as well.
  window.ClearNotes();
  // Backspace is sent as its key-down and character, with no key-up; the last character goes.
  window.Key(WM_KEYDOWN, VK_BACK, 1);
  window.Key(WM_CHAR, L'\b', 1);
  EXPECT_EQ(edit->GetText(), L"D:\\a");
  EXPECT_EQ(window.Notes(kNotifyTextChanged).size(), 1u);
}

TEST_F(RichEditTest, RealXKeyEventsTypeIntoTheBoxClickedWithTheXPointer) {
  TestWindow window(EditWindow(kPathEdit));
  ASSERT_TRUE(window.Open(100, 100));
  CRichEditUI* edit = Edit(window);
  RECT text = edit->GetHost()->GetClientRect();
  // Aims 20 pixels into the text area, vertically centred, so the real click lands on the text.
  const POINT target = window.ToScreen(text.left + 20, (text.top + text.bottom) / 2);
  window.ClearNotes();
  // The tool moves, clicks, waits and types with a delay per key while the loop below pumps the
  // real events it causes.
  ASSERT_TRUE(StartXdotool(L"mousemove " + std::to_wstring(target.x) + L" " +
                           std::to_wstring(target.y) + L" click 1 sleep 0.3 type --delay 40 "
                           L"\"D:\\x y\""));
  // Pumps for up to 15 seconds, stopping as soon as the text matches.
  PumpUntil([&] { return edit->GetText() == L"D:\\x y"; }, 15000);
  EXPECT_EQ(edit->GetText(), L"D:\\x y");
  EXPECT_EQ(window.GetPaintManager().GetFocus(), edit);
  // Six typed characters give six changes.
  EXPECT_EQ(window.Notes(kNotifyTextChanged).size(), 6u);
  std::vector<WPARAM> keys;
  for (const NotifyRecord& note : window.Notes(kNotifyKeyDown)) {
    // Real typing presses Shift for the capital letter and the colon; those key-downs are dropped
    // so one key per character remains.
    if (note.wParam != VK_SHIFT) keys.push_back(note.wParam);
  }
  EXPECT_EQ(keys, (std::vector<WPARAM>{'D', VK_OEM_1, VK_OEM_5, 'X', VK_SPACE, 'Y'}));
  window.ParkPointer();
}

TEST_F(RichEditTest, EnterIsTakenByTheBoxOnlyWhenItWantsIt) {
  struct Case {
    const wchar_t* attributes;
    bool notifiesReturn;
    const wchar_t* text;
  } cases[] = {
      {L"multiline=\"false\" wantreturn=\"false\"", true, L"ab"},
      {L"multiline=\"true\" wantreturn=\"false\"", true, L"ab"},
      {L"multiline=\"true\" wantreturn=\"true\"", false, L"ab\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attributes);
    TestWindow window(EditWindow(std::wstring(L"<RichEdit name=\"edit\" font=\"1\" ") +
                                 c.attributes + L"/>"));
    ASSERT_TRUE(window.Open());
    CRichEditUI* edit = Edit(window);
    edit->SetFocus();
    Type(window, L"ab");
    // Notes from typing "ab" are cleared so only those of Enter count.
    window.ClearNotes();
    Type(window, L"\r");
    EXPECT_EQ(edit->GetText(), c.text);
    EXPECT_EQ(window.Notes(kNotifyReturn).size(), c.notifiesReturn ? 1u : 0u);
    // Enter either becomes text with a change note or is notified as return with none, never both.
    EXPECT_EQ(window.Notes(kNotifyTextChanged).empty(), c.notifiesReturn);
  }
}

TEST_F(RichEditTest, TabReachesAMultiLineBoxThatWantsItAndMovesOnFromAOneLineBox) {
  TestWindow window(EditWindow(
      L"<RichEdit name=\"notes\" font=\"1\" multiline=\"true\" wanttab=\"true\"/>"
      L"<RichEdit name=\"edit\" font=\"1\" multiline=\"false\"/>"
      L"<RichEdit name=\"last\" font=\"1\" multiline=\"false\"/>"));
  ASSERT_TRUE(window.Open());
  CPaintManagerUI& manager = window.GetPaintManager();
  CRichEditUI* notes = Edit(window, L"notes");
  notes->SetFocus();
  // wanttab lets the tab character into the multi-line box and keeps the focus there.
  Type(window, L"a\tb");
  EXPECT_EQ(notes->GetText(), L"a\tb");
  EXPECT_EQ(manager.GetFocus(), notes);
  manager.SetFocus(Edit(window));
  // From a one-line box Tab moves the focus to the next tab stop and inserts nothing.
  window.Key(WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ(manager.GetFocus(), Edit(window, L"last"));
  EXPECT_EQ(Edit(window)->GetText(), L"");
}

TEST_F(RichEditTest, SetTextReplacesAllTextAndGetTextReturnsItWhole) {
  TestWindow window(EditWindow(
      L"<RichEdit name=\"edit\" font=\"1\" multiline=\"false\" text=\"C:\\Program Files\"/>"));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  EXPECT_EQ(edit->GetText(), L"C:\\Program Files");
  // Builds a path of exactly 259 characters from a repeated folder name, cut to length, to check a
  // long text comes back whole.
  std::wstring longPath = L"C:\\";
  while (longPath.size() < 259) longPath += L"目录\\";
  longPath.resize(259);
  // A non-Latin path, the long path and the empty string, each replacing all earlier text with one
  // change note.
  for (const std::wstring& text : {std::wstring(L"D:\\游戏\\产品"), longPath, std::wstring()}) {
    window.ClearNotes();
    edit->SetText(text);
    EXPECT_EQ(edit->GetText(), text);
    EXPECT_EQ(window.Notes(kNotifyTextChanged).size(), 1u);
  }
}

TEST_F(RichEditTest, SelectAllCopyAndPasteIntoASecondBox) {
  MenuWindow window(EditWindow(
      L"<RichEdit name=\"edit\" font=\"1\" multiline=\"false\" text=\"E:\\复制\\this\"/>"
      L"<RichEdit name=\"second\" font=\"1\" multiline=\"false\"/>"));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  CRichEditUI* second = Edit(window, L"second");
  edit->SetFocus();
  // "全选(&A)" chosen in the open menu with its key.
  window.keyInMenu = 'A';
  RECT pos = edit->GetPos();
  // Opened over the focused box; the posted 'A' chooses the select-all item.
  ContextMenuAt(window, pos.left + 20, pos.top + 10);
  ASSERT_EQ(window.opened, 1);
  // The whole text (the services may count the closing paragraph mark in as well).
  CHARRANGE all = edit->GetSel();
  EXPECT_EQ(all.cpMin, 0);
  EXPECT_GE(all.cpMax, 10);
  ::SendMessageW(window.GetHWND(), WM_COMMAND, 103, 0);
  second->SetFocus();
  ::SendMessageW(window.GetHWND(), WM_COMMAND, 104, 0);
  EXPECT_EQ(second->GetText(), L"E:\\复制\\this");
  // Menu commands only reach the box with the focus.
  ::SendMessageW(window.GetHWND(), WM_COMMAND, 105, 0);
  EXPECT_EQ(edit->GetText(), L"E:\\复制\\this");
}

TEST_F(RichEditTest, TheContextMenuGreysWhatTheSelectionAndReadOnlyForbid) {
  struct Case {
    const wchar_t* attributes;
    bool select;
    std::vector<bool> grayed;  // undo, redo, cut, copy, paste, clear, select all
  } cases[] = {
      {L"", false, {true, true, true, true, false, true, false}},
      {L"", true, {true, true, false, false, false, false, false}},
      {L"readonly=\"true\"", true, {true, true, true, false, true, true, false}},
  };
  const std::vector<std::wstring> texts = {L"撤销(&U)", L"重做(&R)", L"", L"剪切(&X)", L"复制(&C)",
                                           L"粘贴(&V)", L"清空(&L)", L"", L"全选(&A)"};
  const std::vector<UINT> ids = {101, 107, 0, 102, 103, 104, 105, 0, 106};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attributes << (c.select ? " selected" : ""));
    MenuWindow window(EditWindow(
        std::wstring(L"<RichEdit name=\"edit\" font=\"1\" multiline=\"false\" text=\"abc\" ") +
        c.attributes + L"/>"));
    ASSERT_TRUE(window.Open());
    CRichEditUI* edit = Edit(window);
    edit->SetFocus();
    // SetSel(1, 1) is an empty range at position 1; SetSel(0, 1) selects the first character.
    edit->SetSel(c.select ? 0 : 1, 1);
    RECT pos = edit->GetPos();
    ContextMenuAt(window, pos.left + 20, pos.top + 10);
    // Nine entries: seven commands and two separators with id 0 and empty text.
    ASSERT_EQ(window.items.size(), texts.size());
    std::vector<bool> grayed;
    for (size_t i = 0; i < window.items.size(); ++i) {
      EXPECT_EQ(window.items[i].text, texts[i]);
      EXPECT_EQ(window.items[i].id, ids[i]);
      // Separators are skipped so grayed lines up with the case's seven flags.
      if (ids[i] != 0) grayed.push_back(window.items[i].grayed);
    }
    EXPECT_EQ(grayed, c.grayed);
  }
}

TEST_F(RichEditTest, TheContextMenuSpeaksTheChosenLanguage) {
  // Set before the window opens and reset once the menu is read, so later tests get the default
  // language.
  SetHostLanguage(L"en-US");
  MenuWindow window(
      EditWindow(L"<RichEdit name=\"edit\" font=\"1\" multiline=\"false\" text=\"abc\"/>"));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  edit->SetFocus();
  RECT pos = edit->GetPos();
  ContextMenuAt(window, pos.left + 20, pos.top + 10);
  SetHostLanguage(L"");
  std::vector<std::wstring> texts;
  for (const MenuItem& item : window.items) texts.push_back(item.text);
  // Compares with the host table, so the test follows its texts; the last check pins one value.
  const HostTable& english = *FindHostTable(L"en-US");
  const std::vector<std::wstring> expected = {
      english.at("edit.undo"),  english.at("edit.redo"),  L"",
      english.at("edit.cut"),   english.at("edit.copy"),  english.at("edit.paste"),
      english.at("edit.clear"), L"",                      english.at("edit.select_all")};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(texts[0], L"&Undo");
}

TEST_F(RichEditTest, UndoAndRedoFollowTypingAndNoMenuWithoutWantMenu) {
  MenuWindow window(EditWindow(
      L"<RichEdit name=\"edit\" font=\"1\" multiline=\"false\"/>"
      L"<RichEdit name=\"plain\" font=\"1\" multiline=\"false\" WantMenu=\"false\"/>"));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  edit->SetFocus();
  Type(window, L"xyz");
  RECT pos = edit->GetPos();
  ContextMenuAt(window, pos.left + 20, pos.top + 10);
  ASSERT_FALSE(window.items.empty());
  // Undo is enabled once text was typed.
  EXPECT_FALSE(window.items[0].grayed);
  ::SendMessageW(window.GetHWND(), WM_COMMAND, 101, 0);
  // 101 undoes the whole typed "xyz" in one step; 107 below redoes it.
  EXPECT_EQ(edit->GetText(), L"");
  ::SendMessageW(window.GetHWND(), WM_COMMAND, 107, 0);
  EXPECT_EQ(edit->GetText(), L"xyz");

  window.items.clear();
  RECT plain = window.Find(L"plain")->GetPos();
  ContextMenuAt(window, plain.left + 20, plain.top + 10);
  // items was cleared, so any menu over the WantMenu="false" box would raise opened; it stays 1.
  EXPECT_EQ(window.opened, 1);
}

// Moves over the text reach the paint manager too: the pointer coming straight from another
// control into the text makes the box hot (with its hot text colour) and the other one leave.
TEST_F(RichEditTest, ThePointerMovingIntoTheTextMakesTheBoxHot) {
  TestWindow window(EditWindow(
      L"<Control name=\"other\" height=\"30\" ReponseMouseEnterLeave=\"true\"/>"
      L"<RichEdit name=\"edit\" height=\"40\" font=\"1\" multiline=\"false\" "
      L"textcolor=\"#FF000000\" text=\"MMMM\"/>"));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  // Hot colour red, against the box's black text.
  edit->SetHotTextColor(0xFFFF0000);
  RECT text = edit->GetHost()->GetClientRect();
  auto redInk = [&] {
    window.Paint();
    RECT pos = edit->GetPos();
    for (int y = pos.top; y < pos.bottom; ++y) {
      for (int x = pos.left; x < pos.right; ++x) {
        DWORD pixel = window.Pixel(x, y);
        // Strong red with weak green and blue: the hot colour, allowing for anti-aliasing.
        if ((pixel >> 16 & 0xFF) > 200 && (pixel >> 8 & 0xFF) < 60 && (pixel & 0xFF) < 60) {
          return true;
        }
      }
    }
    return false;
  };
  EXPECT_FALSE(redInk());
  // The pointer first rests on "other" so the move into the text comes straight from it.
  window.Mouse(WM_MOUSEMOVE, 20, 20);
  window.ClearNotes();
  window.Mouse(WM_MOUSEMOVE, text.left + 5, text.top + 5);
  EXPECT_EQ(window.GetPaintManager().GetHover(), edit);
  // The only notification is a mouseleave; the box's hover shows in GetHover and the colour
  // instead.
  EXPECT_EQ(window.NoteTypes(), L"mouseleave");
  EXPECT_TRUE(redInk());
  window.Mouse(WM_MOUSEMOVE, 20, 20);
  EXPECT_FALSE(redInk());
}

// Characters from an input method arrive as WM_IME_CHAR and reach the services as WM_CHAR;
// a composition places its window at the caret.
TEST_F(RichEditTest, InputMethodCharactersArriveAndTheCompositionWindowFollowsTheCaret) {
  TestWindow window(EditWindow(kPathEdit));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  edit->SetFocus();
  Type(window, L"C:\\");
  for (wchar_t character : std::wstring(L"软件")) {
    // Each input-method character is pumped so its handling ends before the next.
    window.Key(WM_IME_CHAR, character, 1);
    window.Pump();
  }
  EXPECT_EQ(edit->GetText(), L"C:\\软件");
  // A composition update makes the box place the composition window.
  window.Key(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
  HIMC context = ImmGetContext(window.GetHWND());
  ASSERT_NE(context, nullptr);
  COMPOSITIONFORM form = {};
  EXPECT_TRUE(ImmGetCompositionWindow(context, &form));
  ImmReleaseContext(window.GetHWND(), context);
  RECT caret = edit->GetHost()->GetCaretRect();
  EXPECT_EQ(form.dwStyle, static_cast<DWORD>(CFS_POINT));
  // The window's point is the caret's top-left, in the coordinates of the host's caret rectangle.
  EXPECT_EQ(form.ptCurrentPos.x, caret.left);
  EXPECT_EQ(form.ptCurrentPos.y, caret.top);
  // Text was typed, so the caret lies past the client's left edge.
  EXPECT_GT(caret.left, edit->GetHost()->GetClientRect().left);
}

// The services' own notifications: those of the list reach the window as WM_NOTIFY from the
// window itself; a resize request reshapes the client rectangle.
class NotifyWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  // Copies of the headers, as the pointer in lParam is only valid during the message.
  std::vector<NMHDR> headers;

 protected:
  LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam,
                              bool& handled) override {
    if (message == WM_NOTIFY) headers.push_back(*reinterpret_cast<NMHDR*>(lParam));
    return TestWindow::HandleCustomMessage(message, wParam, lParam, handled);
  }
};

TEST_F(RichEditTest, SelectionChangesReachTheWindowAndResizeRequestsTheClientRectangle) {
  NotifyWindow window(EditWindow(
      L"<RichEdit name=\"edit\" font=\"1\" multiline=\"true\" text=\"one\"/>"));
  ASSERT_TRUE(window.Open());
  // Gives the window control id 77 so idFrom can be checked.
  SetWindowLongPtrW(window.GetHWND(), GWLP_ID, 77);
  CRichEditUI* edit = Edit(window);
  // The event mask lets the services send change, selection and resize-request notifications.
  edit->SendServicesMessage(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE);
  edit->SetSel(0, 2);
  ASSERT_FALSE(window.headers.empty());
  EXPECT_EQ(window.headers.back().hwndFrom, window.GetHWND());
  EXPECT_EQ(window.headers.back().idFrom, 77u);
  EXPECT_EQ(window.headers.back().code, static_cast<UINT>(EN_SELCHANGE));

  RECT before = edit->GetHost()->GetClientRect();
  window.headers.clear();
  // One line needs less height than the box, so the client rectangle shrinks from the bottom with
  // left and top kept; no WM_NOTIFY follows.
  edit->SendServicesMessage(EM_REQUESTRESIZE);
  RECT after = edit->GetHost()->GetClientRect();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_LT(after.bottom, before.bottom);
  EXPECT_GT(after.bottom, after.top);
  EXPECT_TRUE(window.headers.empty());
}

// With EnabledAlpha the text of a transparent box gets the alpha of its brightest channel
// instead of the window's repair to opaque.
TEST_F(RichEditTest, EnabledAlphaGivesTextPixelsTheAlphaOfTheirBrightestChannel) {
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    TestWindow window(std::wstring(L"<Window size=\"200,60\" bktrans=\"true\">"
                                   L"<Font id=\"1\" name=\"WenQuanYi Micro Hei\" size=\"20\"/>"
                                   L"<Container><RichEdit name=\"edit\" font=\"1\" "
                                   L"textcolor=\"#FF606060\" text=\"HHHH\" EnabledAlpha=\"") +
                      (enabled ? L"true" : L"false") + L"\"/></Container></Window>");
    ASSERT_TRUE(window.Open());
    window.Paint();
    int core = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 200; ++x) {
        DWORD pixel = window.Pixel(x, y);
        // Only pixels exactly in the text colour are checked, leaving out anti-aliased edges.
        if ((pixel & 0x00FFFFFF) != 0x606060) continue;
        ++core;
        // With EnabledAlpha the alpha equals 0x60, the largest channel of 0x606060; without it
        // text is opaque.
        EXPECT_EQ(pixel >> 24, enabled ? 0x60u : 0xFFu);
      }
    }
    // More than 10 such pixels show text was drawn.
    EXPECT_GT(core, 10);
  }
}

TEST_F(RichEditTest, TheWheelScrollsAMultiLineBox) {
  TestWindow window(EditWindow(
      L"<RichEdit name=\"edit\" height=\"40\" font=\"1\" multiline=\"true\" "
      L"autovscroll=\"true\"/>"));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  // Eight lines cannot all show in a 40-pixel box.
  edit->SetText(L"1\r2\r3\r4\r5\r6\r7\r8");
  // The caret at the start keeps the first visible line at 0.
  edit->SetSel(0, 0);
  EXPECT_EQ(edit->SendServicesMessage(EM_GETFIRSTVISIBLELINE), 0);
  RECT pos = edit->GetPos();
  const POINT screen = window.ToScreen(pos.left + 20, pos.top + 20);
  ::SendMessageW(window.GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA),
                 MAKELPARAM(screen.x, screen.y));
  EXPECT_GT(edit->SendServicesMessage(EM_GETFIRSTVISIBLELINE), 0);
}

TEST_F(RichEditTest, TheClientRectangleKeepsTheScaledPaddingAndTheTextInsideIt) {
  struct Case {
    int dpi;
    RECT inset;  // of the client rectangle in the item rectangle
  } cases[] = {{96, {15, 8, 0, 8}}, {192, {30, 16, 0, 16}}};
  LONG inkHeight[2] = {};
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.dpi);
    TestWindow window(EditWindow(kPathEdit));
    ASSERT_TRUE(window.Open(100, 100));
    // The scale changes after opening, so the box is rescaled rather than built at the new scale.
    CPaintManagerUI::SetAllDPI(c.dpi);
    CRichEditUI* edit = Edit(window);
    edit->SetText(L"C:\\Program Files (x86)\\Product");
    window.Paint();
    RECT item = edit->GetPos();
    // 34 rows at 96 DPI become 68 at 192.
    EXPECT_EQ(item.bottom - item.top, 34 * c.dpi / 96);
    RECT client = edit->GetHost()->GetClientRect();
    EXPECT_EQ(RectText(client),
              RectText(RECT{item.left + c.inset.left, item.top + c.inset.top,
                            item.right - c.inset.right, item.bottom - c.inset.bottom}));
    RECT ink = InkBox(window, item);
    ASSERT_LT(ink.left, ink.right) << "no text drawn";
    EXPECT_GE(ink.left, client.left);
    EXPECT_GE(ink.top, client.top);
    EXPECT_LE(ink.bottom, client.bottom);
    // The text starts within 4 scaled pixels of the client's left edge.
    EXPECT_LT(ink.left, client.left + 4 * c.dpi / 96);
    inkHeight[i] = ink.bottom - ink.top;
    // Drawn text on a layered window is opaque.
    EXPECT_EQ(window.Pixel(ink.left, (ink.top + ink.bottom) / 2) >> 24, 0xFFu);
  }
  // The font follows the scale.
  EXPECT_NEAR(inkHeight[1], 2 * inkHeight[0], 3);
}

// A padding written while the window is at 200 % is scaled once, whether or not it follows
// later scale changes.
TEST_F(RichEditTest, APaddingSetAtTwoHundredPercentIsScaledOnce) {
  for (const wchar_t* follow : {L"true", L"false"}) {
    SCOPED_TRACE(follow);
    TestWindow window(EditWindow(kPathEdit));
    ASSERT_TRUE(window.Open());
    CPaintManagerUI::SetAllDPI(192);
    CRichEditUI* edit = Edit(window);
    // Written after SetAllDPI(192), so the padding is set at 200 %.
    edit->SetAttribute(L"RichEditDpiTextPadding", follow);
    edit->SetAttribute(L"textpadding", L"10,4,6,2");
    window.Paint();
    RECT item = edit->GetPos();
    // 10,4,6,2 doubled gives 20,8,12,4 in both cases: scaled once, neither twice nor left
    // unscaled.
    EXPECT_EQ(RectText(edit->GetHost()->GetClientRect()),
              RectText(RECT{item.left + 20, item.top + 8, item.right - 12, item.bottom - 4}));
    // Reset inside the loop so the second case opens at 96 DPI.
    CPaintManagerUI::SetAllDPI(96);
  }
}

// The caret pixels of a layered window: drawn while the box has the focus, in the text colour,
// blinking with the system caret blink time.
TEST_F(RichEditTest, ALayeredWindowDrawsTheCaretInTheTextColourAndBlinksIt) {
  struct Case {
    const wchar_t* follow;
    DWORD color;
  } cases[] = {{L"true", 0xFF2060C0}, {L"false", 0xFF000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.follow);
    TestWindow window(EditWindow(
        std::wstring(L"<RichEdit name=\"edit\" height=\"34\" font=\"1\" multiline=\"false\" "
                     L"textcolor=\"#FF2060C0\" textpadding=\"15,8,0,8\" CaretFollowTextColor=\"") +
        c.follow + L"\"/>"));
    ASSERT_TRUE(window.Open());
    CRichEditUI* edit = Edit(window);
    window.Paint();
    RECT empty = InkBox(window, edit->GetPos());
    // Without the focus the empty box draws nothing, caret included.
    EXPECT_TRUE(IsRectEmpty(&empty)) << "drawn without the focus: " << RectText(empty);
    edit->SetFocus();
    window.Paint();
    ASSERT_TRUE(edit->GetHost()->IsCaretShown());
    RECT caret = edit->GetHost()->GetCaretRect();
    ASSERT_FALSE(IsRectEmpty(&caret));
    // In the empty box the caret sits at the client's left edge.
    EXPECT_EQ(caret.left, edit->GetHost()->GetClientRect().left);
    EXPECT_EQ(window.Pixel(caret.left, (caret.top + caret.bottom) / 2), c.color);
    // Two blink times show it hidden and shown again.
    bool hidden = false;
    bool shownAgain = false;
    // Three blink times leave room for the two phase changes.
    DWORD end = GetTickCount() + 3 * GetCaretBlinkTime();
    // Polls every 20 ms for white (hidden) and then the caret colour again.
    while (GetTickCount() < end && !shownAgain) {
      window.Pump(20);
      DWORD pixel = window.Pixel(caret.left, (caret.top + caret.bottom) / 2);
      if (pixel == 0xFFFFFFFF) hidden = true;
      if (hidden && pixel == c.color) shownAgain = true;
    }
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(shownAgain);
  }
}

TEST_F(RichEditTest, MaxCharLimitsTypingAndReadOnlyRefusesIt) {
  struct Case {
    const wchar_t* attributes;
    const wchar_t* text;
  } cases[] = {
      {L"maxchar=\"4\"", L"abcd"},
      {L"maxchar=\"0\"", L"abcdef"},
      {L"readonly=\"true\"", L""},
      {L"readonly=\"false\"", L"abcdef"},
  };
  // Wine's services report a change for a character refused at the limit as well; a read-only
  // box reports none.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attributes);
    TestWindow window(EditWindow(
        std::wstring(L"<RichEdit name=\"edit\" font=\"1\" multiline=\"false\" ") + c.attributes +
        L"/>"));
    ASSERT_TRUE(window.Open());
    CRichEditUI* edit = Edit(window);
    edit->SetFocus();
    window.ClearNotes();
    Type(window, L"abcdef");
    EXPECT_EQ(edit->GetText(), c.text);
    // Only the read-only case, with an empty expected text, checks that no change was notified.
    if (*c.text == 0) {
      EXPECT_TRUE(window.Notes(kNotifyTextChanged).empty());
    }
  }
}

TEST_F(RichEditTest, WithAutoSelAllTheFirstClickSelectsAllAndTheNextPlacesTheCaret) {
  TestWindow window(EditWindow(
      L"<RichEdit name=\"edit\" height=\"34\" font=\"1\" multiline=\"false\" "
      L"autoselall=\"true\" text=\"C:\\Games\\Product\"/>"
      L"<RichEdit name=\"other\" font=\"1\" multiline=\"false\"/>"));
  ASSERT_TRUE(window.Open());
  CRichEditUI* edit = Edit(window);
  // The focus starts on the other box, so the click below is the first that focuses this one.
  Edit(window, L"other")->SetFocus();
  RECT pos = edit->GetPos();
  // y 17 is half of the 34-pixel height.
  window.Click(pos.left + 30, pos.top + 17);
  EXPECT_EQ(window.GetPaintManager().GetFocus(), edit);
  CHARRANGE range = edit->GetSel();
  EXPECT_EQ(range.cpMin, 0);
  // "C:\Games\Product" is 16 characters; the selection covers them all.
  EXPECT_GE(range.cpMax, 16);
  window.Click(pos.left + 30, pos.top + 17);
  range = edit->GetSel();
  // The second click leaves an empty selection inside the text: a caret.
  EXPECT_EQ(range.cpMin, range.cpMax);
  EXPECT_GT(range.cpMin, 0);
  EXPECT_LT(range.cpMin, 16);
}

TEST_F(RichEditTest, AnEmptyBoxShowsItsTipUntilItHasTheFocus) {
  struct Case {
    const wchar_t* focusShow;
    bool tipWhileFocused;
  } cases[] = {{L"false", false}, {L"true", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focusShow);
    TestWindow window(EditWindow(
        std::wstring(L"<RichEdit name=\"edit\" height=\"34\" font=\"1\" multiline=\"false\" "
                     L"tipvalue=\"请选择\" tipvaluecolor=\"#FFFF0000\" textpadding=\"15,8,0,8\" "
                     L"FocusShowTipValue=\"") +
        c.focusShow + L"\"/>"));
    ASSERT_TRUE(window.Open());
    CRichEditUI* edit = Edit(window);
    window.Paint();
    // The tip is the only ink in the empty, unfocused box; its box bounds the red search.
    RECT tip = InkBox(window, edit->GetPos());
    ASSERT_FALSE(IsRectEmpty(&tip));
    // The tip starts after the 15-pixel left padding.
    EXPECT_GE(tip.left, edit->GetPos().left + 15);
    auto hasRed = [&] {
      for (int y = tip.top; y < tip.bottom; ++y) {
        for (int x = tip.left; x < tip.right; ++x) {
          // Exact red is the tip colour.
          if (window.Pixel(x, y) == 0xFFFF0000) return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(hasRed());
    edit->SetFocus();
    window.Paint();
    // FocusShowTipValue decides whether the tip stays while the empty box has the focus.
    EXPECT_EQ(hasRed(), c.tipWhileFocused);
    // Text hides the tip.
    edit->SetText(L"x");
    window.Paint();
    EXPECT_FALSE(hasRed());
  }
}

}  // namespace
