// Windows built from markup as a screen reader sees them from another process: the test
// client (qlm_accclient) reads the tree, runs default actions and records the events that
// real key presses (xdotool) raise, while this process serves its calls.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "skintestsupport.h"
#include "testsupport.h"
#include "uicontrol.h"
#include "uioption.h"
#include "uiprogress.h"
#include "uitablayout.h"
#include "uitestwindow.h"

namespace {

// Every kind of control the toolkit describes, one per row.
constexpr wchar_t kMarkup[] =
    L"<Window size=\"300,350\"><VerticalLayout>"
    L"<Label name=\"title\" height=\"20\" text=\"Title\" tooltip=\"About\"/>"
    L"<Button name=\"go\" height=\"20\" text=\"Go\" tooltip=\"Starts\"/>"
    L"<Button name=\"shut\" height=\"20\" tooltip=\"Close\"/>"
    L"<Button name=\"off\" height=\"20\" text=\"Off\" enabled=\"false\"/>"
    L"<Option name=\"agree\" height=\"20\" text=\"Agree\" selected=\"true\"/>"
    L"<Option name=\"one\" height=\"20\" text=\"One\" group=\"g\"/>"
    L"<Label name=\"hidden\" height=\"20\" text=\"Hidden\" visible=\"false\"/>"
    L"<Progress name=\"bar\" height=\"20\" value=\"45\" tooltip=\"Progress\"/>"
    L"<RichEdit name=\"path\" height=\"20\" text=\"C:\\App\" tooltip=\"Folder\" "
    L"multiline=\"false\"/>"
    L"<RichEdit name=\"secret\" height=\"20\" text=\"hunter2\" tipvalue=\"Password\" "
    L"password=\"true\" multiline=\"false\"/>"
    L"<HorizontalLayout height=\"20\" tooltip=\"Options\"><Label text=\"Inside\"/>"
    L"</HorizontalLayout>"
    L"<TabLayout name=\"tabs\" height=\"20\"><VerticalLayout><Label text=\"Page one\"/>"
    L"</VerticalLayout><VerticalLayout><Label text=\"Page two\"/></VerticalLayout></TabLayout>"
    L"<Control height=\"20\"/><Label height=\"20\"/>"
    L"</VerticalLayout></Window>";

std::vector<std::string> ReadLines(const std::wstring& path) {
  std::vector<std::string> lines;
  std::istringstream text(ReadFileBytes(path));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

// The line without its location.
std::string WithoutPlace(const std::string& line) { return line.substr(0, line.rfind(" at=")); }

// The " at=x,y,w,h" part of a line as a rectangle (left, top, right, bottom).
RECT PlaceOf(const std::string& line) {
  RECT rect = {};
  long x = 0, y = 0, w = 0, h = 0;
  size_t at = line.rfind(" at=");
  if (at != std::string::npos &&
      std::sscanf(line.c_str() + at, " at=%ld,%ld,%ld,%ld", &x, &y, &w, &h) == 4) {
    rect = RECT{x, y, x + w, y + h};
  }
  return rect;
}

class AccessibleTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    CoInitialize(nullptr);
  }
  void TearDown() override {
    CPaintManagerUI::SetAllDPI(96);
    CoUninitialize();
    SkinTest::TearDown();
  }

  static std::wstring Handle(const TestWindow& window) {
    return std::to_wstring(reinterpret_cast<INT_PTR>(window.GetHWND()));
  }

  // Runs the client with the arguments (the window's handle first) while this thread serves
  // its calls, and returns the lines it wrote.
  std::vector<std::string> Client(const TestWindow& window, const std::wstring& command,
                                  const std::wstring& arguments = L"") {
    std::wstring out = temp_ / (L"out" + std::to_wstring(runs_++) + L".txt");
    std::wstring line = L"\"" + ModuleFolder() + L"qlm_accclient.exe\" " + command + L" " +
                        Handle(window) + L" " + arguments + (arguments.empty() ? L"" : L" ") +
                        L"\"" + out + L"\"";
    ChildProcess client(line);
    DWORD code = 99;
    EXPECT_TRUE(PumpUntil([&] { return client.WaitExit(0, code); }, 60000)) << "client runs on";
    EXPECT_EQ(code, 0u);
    return ReadLines(out);
  }

  TempFolder temp_{L"qlmacc"};
  int runs_ = 0;
};

TEST_F(AccessibleTest, TheClientReadsRolesNamesStatesValuesAndPlaces) {
  TestWindow window(kMarkup);
  ASSERT_TRUE(window.Open(40, 40));
  std::vector<std::string> tree = Client(window, L"tree");
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree[0].rfind("client \"test\"", 0), 0u) << tree[0];
  std::vector<std::string> lines;
  for (size_t i = 1; i < tree.size(); ++i) lines.push_back(WithoutPlace(tree[i]));
  // The hidden label, the decoration, the empty label and the unnamed layouts are left out;
  // the unselected page is hidden; the named layout groups its label.
  EXPECT_EQ(Joined(lines),
            "  statictext \"Title\" desc=\"About\" state=readonly\n"
            "  pushbutton \"Go\" desc=\"Starts\" action=\"Press\" state=focusable\n"
            "  pushbutton \"Close\" action=\"Press\" state=focusable\n"
            "  pushbutton \"Off\" action=\"Press\" state=unavailable\n"
            "  checkbutton \"Agree\" action=\"Uncheck\" state=checked|focusable\n"
            "  radiobutton \"One\" action=\"Check\" state=focusable\n"
            "  progressbar \"Progress\" value=\"45%\" state=readonly\n"
            "  text \"Folder\" value=\"C:\\App\" state=focusable\n"
            // A password box is named by its tip and keeps its text to itself.
            "  text \"Password\" state=focusable|protected\n"
            "  grouping \"Options\" state=-\n"
            "    statictext \"Inside\" state=readonly\n"
            "  statictext \"Page one\" state=readonly\n");

  // Places are screen pixels of the control rectangles.
  POINT origin = window.ToScreen(0, 0);
  RECT go = window.Find(L"go")->GetPos();
  OffsetRect(&go, origin.x, origin.y);
  EXPECT_EQ(RectText(PlaceOf(tree[2])), RectText(go));

  // Focus, visibility and the selected page follow the window.
  window.GetPaintManager().SetFocus(window.Find(L"go"));
  window.Find(L"hidden")->SetVisible(true);
  static_cast<CTabLayoutUI*>(window.Find(L"tabs"))->SelectItem(1, false);
  window.Paint();
  std::string focus = Joined(Client(window, L"focus"));
  EXPECT_EQ(focus.rfind("pushbutton \"Go\" desc=\"Starts\" action=\"Press\" "
                        "state=focused|focusable", 0), 0u) << focus;
  std::string changed = Joined(Client(window, L"tree"));
  EXPECT_NE(changed.find("statictext \"Hidden\""), std::string::npos);
  EXPECT_NE(changed.find("statictext \"Page two\""), std::string::npos);
  EXPECT_EQ(changed.find("Page one"), std::string::npos);

  // At 200 % the places are twice as large, still on the control rectangles.
  CPaintManagerUI::SetAllDPI(192);
  window.Paint();
  std::vector<std::string> scaled = Client(window, L"tree");
  ASSERT_GT(scaled.size(), 2u);
  RECT goScaled = window.Find(L"go")->GetPos();
  origin = window.ToScreen(0, 0);
  OffsetRect(&goScaled, origin.x, origin.y);
  EXPECT_EQ(RectText(PlaceOf(scaled[2])), RectText(goScaled));
  EXPECT_EQ(goScaled.right - goScaled.left, 2 * (go.right - go.left));
  EXPECT_EQ(goScaled.bottom - goScaled.top, 40);

  // The hit test names the control under a point.
  POINT inside = {(goScaled.left + goScaled.right) / 2, (goScaled.top + goScaled.bottom) / 2};
  std::string hit = Joined(Client(window, L"hit", std::to_wstring(inside.x) + L" " +
                                                      std::to_wstring(inside.y)));
  EXPECT_EQ(hit.rfind("pushbutton \"Go\"", 0), 0u) << hit;
}

TEST_F(AccessibleTest, DefaultActionsDoWhatAClickDoes) {
  TestWindow window(kMarkup);
  ASSERT_TRUE(window.Open(40, 40));
  auto* agree = static_cast<COptionUI*>(window.Find(L"agree"));
  window.ClearNotes();
  EXPECT_EQ(Joined(Client(window, L"do", L"Go")), "0x00000000\n");
  EXPECT_TRUE(PumpUntil([&] { return !window.Notes(L"click").empty(); }, 5000));
  EXPECT_EQ(window.Trail(), L"setfocus:go click:go");

  window.ClearNotes();
  EXPECT_EQ(Joined(Client(window, L"do", L"Agree")), "0x00000000\n");
  EXPECT_TRUE(PumpUntil([&] { return !window.Notes(L"selectchanged").empty(); }, 5000));
  EXPECT_EQ(window.Trail(), L"killfocus:go setfocus:agree click:agree selectchanged:agree");
  EXPECT_FALSE(agree->IsSelected());

  // A label has nothing to do; a disabled button does nothing.
  window.ClearNotes();
  EXPECT_EQ(Joined(Client(window, L"do", L"Title")), "0x80020003\n");
  Client(window, L"do", L"Off");
  window.Pump(300);
  EXPECT_TRUE(window.Notes(L"click").empty());
}

TEST_F(AccessibleTest, KeysAndChangesRaiseEventsThatAnotherProcessResolves) {
  TestWindow window(
      L"<Window size=\"300,120\" normaltab=\"false\"><VerticalLayout>"
      L"<Label name=\"pad\" height=\"20\" text=\"Pad\"/>"
      L"<Button name=\"a\" height=\"20\" text=\"First\" TabSuppot=\"true\"/>"
      L"<Option name=\"b\" height=\"20\" text=\"Second\" TabSuppot=\"true\"/>"
      L"<Button name=\"c\" height=\"20\" text=\"Third\" TabSuppot=\"true\"/>"
      L"<Progress name=\"bar\" height=\"20\" tooltip=\"Progress\"/>"
      L"</VerticalLayout></Window>");
  ASSERT_TRUE(window.Open(40, 40));
  std::wstring events = temp_ / L"events.txt";
  std::wstring stop = temp_ / L"stop";
  ChildProcess watch(L"\"" + ModuleFolder() + L"qlm_accclient.exe\" watch " + Handle(window) +
                     L" \"" + events + L"\" \"" + stop + L"\" 120");
  ASSERT_TRUE(PumpUntil([&] { return !ReadLines(events).empty(); }, 30000));

  // Real key presses reach the window that has the X focus: a click on the label gives it.
  POINT pad = window.ToScreen(150, 10);
  CPaintManagerUI& manager = window.GetPaintManager();
  auto focusName = [&] {
    return manager.GetFocus() != nullptr ? manager.GetFocus()->GetName() : std::wstring();
  };
  window.Xdo(L"mousemove " + std::to_wstring(pad.x) + L" " + std::to_wstring(pad.y) +
                 L" click 1 sleep 0.3 key Tab sleep 0.3 key Tab sleep 0.3 key Tab sleep 0.3 "
                 L"key shift+Tab",
             [&] { return focusName() == L"b" && window.Notes(L"setfocus").size() >= 5; });
  window.Xdo(L"key space", [&] { return !window.Notes(L"selectchanged").empty(); });
  // Each change is heard by the client before the next one is made: it resolves an event
  // when it gets it, not when it was raised.
  auto recorded = [&] { return Joined(ReadLines(events)); };
  auto* bar = static_cast<CProgressUI*>(window.Find(L"bar"));
  CControlUI* third = window.Find(L"c");
  const struct {
    std::function<void()> change;
    const char* heard;
  } kChanges[] = {
      {[&] { bar->SetValue(10); }, "value progressbar \"Progress\" value=\"10%\" state=readonly"},
      {[&] { bar->SetValue(20); }, "value progressbar \"Progress\" value=\"20%\" state=readonly"},
      {[&] { third->SetEnabled(false); },
       "state pushbutton \"Third\" action=\"Press\" state=unavailable"},
      {[&] { window.Find(L"pad")->SetText(L"Pad two"); },
       "name statictext \"Pad two\" state=readonly"},
      {[&] { third->SetVisible(false); },
       "hide pushbutton \"Third\" action=\"Press\" state=unavailable|invisible"},
  };
  std::string heard =
      "state checkbutton \"Second\" action=\"Uncheck\" state=focused|checked|focusable\n";
  for (const auto& change : kChanges) {
    change.change();
    heard += std::string(change.heard) + "\n";
    EXPECT_TRUE(PumpUntil([&] { return recorded().find(change.heard) != std::string::npos; },
                          15000))
        << change.heard;
  }
  WriteFileBytes(stop, "");
  DWORD code = 0;
  PumpUntil([&] { return watch.WaitExit(0, code); }, 15000);
  window.ParkPointer();

  // Focus events as "focus role "name"" (their states are read later, when the client gets
  // them), without the label the click focused and the window's own focus; the other events
  // whole, without their places.
  std::string focusTrail;
  std::string changes;
  for (const std::string& line : ReadLines(events)) {
    size_t nameEnd = line.find('"', line.find('"') + 1);
    if (nameEnd == std::string::npos) continue;
    std::string event = line.substr(0, nameEnd + 1);
    if (event.rfind("focus ", 0) == 0) {
      if (event != "focus statictext \"Pad\"" && event.rfind("focus client", 0) != 0) {
        focusTrail += event + "\n";
      }
    } else {
      changes += WithoutPlace(line) + "\n";
    }
  }
  EXPECT_EQ(focusTrail,
            "focus pushbutton \"First\"\n"
            "focus checkbutton \"Second\"\n"
            "focus pushbutton \"Third\"\n"
            "focus checkbutton \"Second\"\n")
      << recorded();
  EXPECT_EQ(changes, heard) << recorded();
}

}  // namespace
