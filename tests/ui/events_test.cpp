// The paint manager's routing of real window messages: hover, capture, notifications and
// their queue, notify maps, focus, the tab ring, timers and the caption hit test.
#include <gtest/gtest.h>

#include <set>

#include "skintestsupport.h"
#include "uicontainer.h"
#include "uitestwindow.h"

namespace {

// Records the events that controls receive.
class EventLog {
 public:
  // The lambda captures this, so the log must outlive every event sent to a watched control; that
  // is why the test below declares it before the window.
  void Watch(CControlUI* control) {
    control->OnEvent += [this, control](void* param) {
      auto* event = static_cast<ControlEvent*>(param);
      events_.push_back({control->GetName(), event->type});
      return true;
    };
  }
  // Events of one control, in order.
  std::vector<UIEvent> Of(const std::wstring& name) const {
    // Filters the shared log by name in one linear pass, keeping arrival order; a name never seen
    // gives an empty vector.
    std::vector<UIEvent> selected;
    for (const auto& entry : events_) {
      if (entry.first == name) selected.push_back(entry.second);
    }
    return selected;
  }

 private:
  // One entry of control name and event type per delivered event, in delivery order; the name is
  // read when the event arrives.
  std::vector<std::pair<std::wstring, UIEvent>> events_;
};

using EventsTest = SkinTest;

TEST_F(EventsTest, HoverEntersAndLeavesAsThePointerMoves) {
  TestWindow window(
      L"<Window size=\"200,50\"><HorizontalLayout><Control name=\"a\" ReponseMouseEnterLeave=\"true\"/>"
      L"<Control name=\"b\" ReponseMouseEnterLeave=\"true\"/><Control name=\"quiet\"/>"
      L"</HorizontalLayout></Window>");
  ASSERT_TRUE(window.Open());
  // Notifications raised while opening are cleared, so the trail starts with the first move.
  window.ClearNotes();
  window.Mouse(WM_MOUSEMOVE, 10, 10);
  // A second move inside "a" gives only a mousemove, not a second mouseenter.
  window.Mouse(WM_MOUSEMOVE, 20, 10);
  window.Mouse(WM_MOUSEMOVE, 80, 10);
  // The pointer ends over "quiet", which has no ReponseMouseEnterLeave; the trail shows it gets
  // only mousemove, with b's mouseleave sent first.
  window.Mouse(WM_MOUSEMOVE, 150, 10);
  EXPECT_EQ(window.GetPaintManager().GetHover(), window.Find(L"quiet"));
  // With 200 pixels split among three controls, x 10 and 20 fall in "a", 80 in "b" and 150 in
  // "quiet", which is how the moves map onto this trail.
  EXPECT_EQ(window.Trail(),
            L"mouseenter:a mousemove:a mousemove:a mouseleave:a mouseenter:b mousemove:b "
            L"mouseleave:b mousemove:quiet");
}

TEST_F(EventsTest, ThePressedControlKeepsTheMouseAcrossTheWindowEdge) {
  // The log outlives the window: closing the window takes the focus from "a", and the log
  // hears that event.
  EventLog log;
  TestWindow window(
      L"<Window size=\"200,50\"><HorizontalLayout><Control name=\"a\"/><Control name=\"b\"/>"
      L"</HorizontalLayout></Window>");
  ASSERT_TRUE(window.Open());
  // Watching starts after Open, so events raised while opening are not logged.
  log.Watch(window.Find(L"a"));
  log.Watch(window.Find(L"b"));
  window.Mouse(WM_MOUSEMOVE, 10, 10);
  // The press makes "a" the click control, captures the mouse to the window and gives "a" the
  // focus; the log shows SetFocus before ButtonDown.
  window.Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  EXPECT_EQ(GetCapture(), window.GetHWND());
  EXPECT_EQ(window.GetPaintManager().GetClickControl(), window.Find(L"a"));
  EXPECT_EQ(window.GetPaintManager().GetFocus(), window.Find(L"a"));
  // Over the other control and outside the window, the moves still go to the pressed one.
  window.Mouse(WM_MOUSEMOVE, 150, 10, MK_LBUTTON);
  window.Mouse(WM_MOUSEMOVE, -40, 300, MK_LBUTTON);
  // The button-up carries no MK_LBUTTON; it ends the press, releasing the capture and clearing the
  // click control.
  window.Mouse(WM_LBUTTONUP, -40, 300);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(window.GetPaintManager().GetClickControl(), nullptr);
  // The first MouseMove comes from the hover move at (10,10), then one per pressed move; no
  // MouseLeave appears, even after the release outside the window.
  EXPECT_EQ(log.Of(L"a"),
            (std::vector<UIEvent>{UIEvent::MouseEnter, UIEvent::MouseMove, UIEvent::SetFocus,
                                  UIEvent::ButtonDown, UIEvent::MouseMove, UIEvent::MouseMove,
                                  UIEvent::ButtonUp}));
  // The captured press sends the move over "b" to "a", so "b" hears nothing.
  EXPECT_TRUE(log.Of(L"b").empty());
}

TEST_F(EventsTest, QueuedNotificationsShareOneWakeUpAndKeepTheirOrder) {
  TestWindow window(L"<Window size=\"100,50\"><Control name=\"c\"/></Window>");
  ASSERT_TRUE(window.Open());
  window.ClearNotes();
  CPaintManagerUI& manager = window.GetPaintManager();
  // The final true queues the notification instead of delivering it during the call.
  manager.SendNotify(window.Find(L"c"), L"first", 1, 0, true);
  manager.SendNotify(window.Find(L"c"), L"second", 2, 0, true);
  // Nothing arrives before the message loop runs.
  EXPECT_TRUE(window.Notes().empty());
  int wakeUps = 0;
  MSG msg;
  std::vector<MSG> taken;
  // Takes only kMsgAsyncNotify messages out of the window's queue so they can be counted before
  // dispatch; the two queued sends posted a single one.
  while (PeekMessageW(&msg, window.GetHWND(), kMsgAsyncNotify, kMsgAsyncNotify, PM_REMOVE)) {
    ++wakeUps;
    taken.push_back(msg);
  }
  EXPECT_EQ(wakeUps, 1);
  // Dispatching that single wake-up delivers both queued notifications, in send order.
  for (MSG& wakeUp : taken) DispatchMessageW(&wakeUp);
  EXPECT_EQ(window.NoteTypes(), L"first second");
  // A synchronous notification sent from inside a handler arrives at once.
  manager.SendNotify(window.Find(L"c"), L"third", 3, 0, false);
  EXPECT_EQ(window.NoteTypes(), L"first second third");
}

TEST_F(EventsTest, QueuedNotificationsOfARemovedControlAreDropped) {
  TestWindow window(
      L"<Window size=\"100,50\"><HorizontalLayout name=\"row\"><Control name=\"gone\"/>"
      L"<Control name=\"kept\"/></HorizontalLayout></Window>");
  ASSERT_TRUE(window.Open());
  window.ClearNotes();
  CPaintManagerUI& manager = window.GetPaintManager();
  manager.SendNotify(window.Find(L"gone"), L"first", 0, 0, true);
  manager.SendNotify(window.Find(L"kept"), L"second", 0, 0, true);
  auto* row = static_cast<IContainerUI*>(window.Find(L"row")->GetInterface(L"IContainer"));
  // The sender is removed while its notification still waits in the queue; Find then returning
  // null shows it left the tree.
  ASSERT_TRUE(row->Remove(window.Find(L"gone")));
  EXPECT_EQ(window.Find(L"gone"), nullptr);
  // The pump dispatches the wake-up; only the notification of the control still in the tree is
  // delivered.
  window.Pump();
  auto seconds = window.Notes(L"second");
  ASSERT_EQ(seconds.size(), 1u);
  EXPECT_EQ(seconds[0].sender, L"kept");
  EXPECT_TRUE(window.Notes(L"first").empty());
}

// A window with a notify map of its own, chained to the window base's.
class MapWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  // Names of the handlers that ran, in call order, each with its sender or parameters.
  std::vector<std::wstring> handled;

  // The table and map are function statics, built once on first call and valid for the program's
  // life; the map's first field chains to the window base's map.
  static const NotifyMap* ClassNotifyMap() {
    // A named entry wins over the empty-name one of the same type: the test expects only "CheckA"
    // for CheckA, and the catch-all only for CheckB.
    static const NotifyMapEntry entries[] = {
        NotifyEntry(kNotifyClick, L"BtnClose", &MapWindow::OnCloseClick),
        NotifyEntry(kNotifySelectChanged, L"CheckA", &MapWindow::OnCheckA),
        NotifyEntry(kNotifySelectChanged, L"", &MapWindow::OnAnySelect),
        NotifyEntry(L"ping", L"", &MapWindow::OnPing),
        EndOfMap(),
    };
    static const NotifyMap map = {WindowImplBase::ClassNotifyMap(), entries};
    return &map;
  }

 protected:
  // Overriding this makes the dispatcher use the derived map instead of the base one.
  const NotifyMap* GetNotifyMap() const override { return ClassNotifyMap(); }
  // Records any call through the base's virtual handler; the expected list never holds it, so the
  // map entries took every select change here.
  void OnSelectChanged(NotifyMsg&) override { handled.push_back(L"base selectchanged"); }

 private:
  void OnCloseClick(NotifyMsg& msg) { handled.push_back(L"close " + msg.sender->GetName()); }
  void OnCheckA(NotifyMsg&) { handled.push_back(L"CheckA"); }
  void OnAnySelect(NotifyMsg& msg) { handled.push_back(L"any " + msg.sender->GetName()); }
  // The "ping" entry takes the raw wParam and lParam instead of the message, so the values arrive
  // as 7 and 9.
  void OnPing(WPARAM wParam, LPARAM lParam) {
    handled.push_back(L"ping " + std::to_wstring(wParam) + L" " + std::to_wstring(lParam));
  }
};

TEST_F(EventsTest, NotifyMapsMatchNamesFirstAndFallBackToTheBaseTable) {
  MapWindow window(
      L"<Window size=\"200,50\"><HorizontalLayout><Control name=\"BtnClose\"/>"
      L"<Control name=\"CheckA\"/><Control name=\"CheckB\"/><Control name=\"minbtn\"/>"
      L"</HorizontalLayout></Window>");
  ASSERT_TRUE(window.Open());
  CPaintManagerUI& manager = window.GetPaintManager();
  // Sent without the queue flag, these are dispatched during the call, so handled is complete when
  // checked without pumping.
  manager.SendNotify(window.Find(L"BtnClose"), kNotifyClick);
  manager.SendNotify(window.Find(L"CheckA"), kNotifySelectChanged);
  manager.SendNotify(window.Find(L"CheckB"), kNotifySelectChanged);
  manager.SendNotify(window.Find(L"CheckB"), L"ping", 7, 9);
  EXPECT_EQ(window.handled, (std::vector<std::wstring>{L"close BtnClose", L"CheckA", L"any CheckB",
                                                        L"ping 7 9"}));
  // "minbtn" has no entry here: the base table's click minimises the window.
  manager.SendNotify(window.Find(L"minbtn"), kNotifyClick);
  // The minimise only shows once messages are pumped, so the window state is read afterwards.
  window.Pump(100);
  EXPECT_TRUE(IsIconic(window.GetHWND()));
}

TEST_F(EventsTest, LosingTheWindowFocusRemovesTheControlFocus) {
  TestWindow window(
      L"<Window size=\"200,50\"><HorizontalLayout><Control name=\"a\"/><Control name=\"b\"/>"
      L"</HorizontalLayout></Window>");
  ASSERT_TRUE(window.Open());
  CPaintManagerUI& manager = window.GetPaintManager();
  manager.SetFocus(window.Find(L"a"));
  // Moving the focus from a to b sends a killfocus from a whose wParam is the new focus control.
  manager.SetFocus(window.Find(L"b"));
  auto kills = window.Notes(L"killfocus");
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_EQ(kills[0].sender, L"a");
  EXPECT_EQ(kills[0].wParam, reinterpret_cast<WPARAM>(window.Find(L"b")));
  window.ClearNotes();
  ::SendMessageW(window.GetHWND(), WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(manager.GetFocus(), nullptr);
  kills = window.Notes(L"killfocus");
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_EQ(kills[0].sender, L"b");
  EXPECT_EQ(kills[0].wParam, 0u);
  EXPECT_TRUE(window.Notes(L"setfocus").empty());
}

TEST_F(EventsTest, TheTabRingWalksItsMembersInBuildOrderEitherWay) {
  TestWindow window(
      L"<Window size=\"300,50\" normaltab=\"false\"><HorizontalLayout>"
      L"<Control name=\"t1\" TabSuppot=\"true\"/><Control name=\"plain\"/>"
      L"<HorizontalLayout><Control name=\"t2\" TabSuppot=\"true\"/>"
      L"<Control name=\"t3\" TabSuppot=\"true\"/></HorizontalLayout>"
      L"<Control name=\"t4\" TabSuppot=\"true\"/></HorizontalLayout></Window>");
  ASSERT_TRUE(window.Open());
  CPaintManagerUI& manager = window.GetPaintManager();
  // Reports "-" when no control has the focus, so a step that empties the focus still shows in the
  // list.
  auto focusName = [&] {
    return manager.GetFocus() != nullptr ? manager.GetFocus()->GetName() : std::wstring(L"-");
  };
  std::vector<std::wstring> walk;
  // Five presses from no focus: t1 to t4 in build order, skipping "plain" (no TabSuppot), entering
  // the nested layout, then wrapping to t1.
  for (int i = 0; i < 5; ++i) {
    window.Key(WM_KEYDOWN, VK_TAB);
    walk.push_back(focusName());
  }
  EXPECT_EQ(walk, (std::vector<std::wstring>{L"t1", L"t2", L"t3", L"t4", L"t1"}));

  // Shift+Tab walks back, also across the start.
  BYTE keys[256];
  // Sets the high bit of VK_SHIFT in the thread's keyboard state, so the next Tab is handled as
  // Shift+Tab without a real key press.
  GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  // From t1, going back wraps to t4, then t3.
  window.Key(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(focusName(), L"t4");
  window.Key(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(focusName(), L"t3");
  // A click elsewhere takes the focus out of the ring; the walk goes on beside the entry
  // used last, either way.
  manager.SetFocus(window.Find(L"plain"));
  // The ring entry used last is t3; stepping back from it gives t2 even though the focus is on
  // "plain".
  window.Key(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(focusName(), L"t2");
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  manager.SetFocus(window.Find(L"plain"));
  // Now the entry used last is t2; stepping forward gives t3.
  window.Key(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(focusName(), L"t3");

  // Entries that cannot take the focus, hidden or disabled, are passed over.
  window.Find(L"t4")->SetVisible(false);
  window.Find(L"t1")->SetEnabled(false);
  // From t3, forward skips the hidden t4 and the disabled t1 and wraps round to t2.
  window.Key(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(focusName(), L"t2");
}

// Records the window-local ids of the system timers that fire.
class TimerWatch : public IMessageFilterUI {
 public:
  // Sees each WM_TIMER before the paint manager handles it and records its system id; the handled
  // flag is left untouched.
  LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM, bool&) override {
    if (message == WM_TIMER) ids.insert(static_cast<UINT>(wParam));
    return 0;
  }
  // A set, so a timer that fires many times counts once.
  std::set<UINT> ids;
};

TEST_F(EventsTest, ControlTimersUseRecycledWindowLocalIds) {
  TestWindow window(
      L"<Window size=\"100,50\"><HorizontalLayout><Control name=\"a\"/><Control name=\"b\"/>"
      L"</HorizontalLayout></Window>");
  ASSERT_TRUE(window.Open());
  CPaintManagerUI& manager = window.GetPaintManager();
  TimerWatch watch;
  manager.AddMessageFilter(&watch);
  CControlUI* a = window.Find(L"a");
  // The first set of id 7 on "a" succeeds; setting the same control and id again is refused.
  EXPECT_TRUE(manager.SetTimer(a, 7, 10));
  EXPECT_FALSE(manager.SetTimer(a, 7, 10));
  window.Pump(200);
  // One control timer maps to exactly one system timer id.
  ASSERT_EQ(watch.ids.size(), 1u);
  UINT first = *watch.ids.begin();
  auto timers = window.Notes(L"timer");
  ASSERT_FALSE(timers.empty());
  EXPECT_EQ(timers[0].sender, L"a");
  // The notification carries the control's own id 7, not the system id.
  EXPECT_EQ(timers[0].wParam, 7u);

  EXPECT_TRUE(manager.KillTimer(a, 7));
  // Pumps after the kill so any WM_TIMER already queued is drained before the watch is cleared.
  window.Pump(50);
  watch.ids.clear();
  window.ClearNotes();
  window.Pump(100);
  EXPECT_TRUE(window.Notes(L"timer").empty());
  EXPECT_TRUE(manager.SetTimer(a, 7, 10));
  window.Pump(200);
  // Setting id 7 again reuses the system id freed by the kill.
  EXPECT_EQ(watch.ids, std::set<UINT>{first});

  // Three hundred timers: every one is set, and no system timer id reaches 240.
  manager.KillTimer(a);
  CControlUI* b = window.Find(L"b");
  // Ids 0 to 299 on one control are all distinct, so every call must succeed.
  for (UINT id = 0; id < 300; ++id) EXPECT_TRUE(manager.SetTimer(b, id, 50)) << id;
  watch.ids.clear();
  window.Pump(300);
  EXPECT_FALSE(watch.ids.empty());
  EXPECT_LT(*watch.ids.rbegin(), 240u);
  manager.KillTimer(b);
  manager.RemoveMessageFilter(&watch);
}

// A control of a class the caption band does not drag over, made by the builder callback.
class ClickPad : public CControlUI {
 public:
  // The class name alone sets this control apart from a plain one; the caption hit test gives
  // HTCLIENT over it.
  const wchar_t* GetClass() const override { return L"ClickPadUI"; }
};

class PadWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  // Called by the builder for each element name; only "ClickPad" is made here, and null leaves the
  // other names to the built-in controls.
  CControlUI* CreateControl(const std::wstring& element) override {
    return element == L"ClickPad" ? new ClickPad() : nullptr;
  }
};

TEST_F(EventsTest, TheCaptionBandDragsOverStaticControlsOnly) {
  PadWindow window(
      L"<Window size=\"300,200\" caption=\"0,0,0,66\"><VerticalLayout>"
      L"<HorizontalLayout height=\"40\"><Control name=\"label\"/><ClickPad name=\"pad\" "
      L"width=\"40\"/></HorizontalLayout><Control/></VerticalLayout></Window>");
  ASSERT_TRUE(window.Open(100, 100));
  auto hitTest = [&](int x, int y) {
    const POINT point = window.ToScreen(x, y);
    return ::SendMessageW(window.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
  };
  ASSERT_NE(window.Find(L"pad"), nullptr);
  // caption="0,0,0,66" makes the top 66 rows the caption band; (10,10) is over the static label,
  // so the window is dragged.
  EXPECT_EQ(hitTest(10, 10), HTCAPTION);
  // x 280 in the 300-wide row falls in the 40-wide pad at 260 to 300, so the pad keeps the click.
  EXPECT_EQ(hitTest(280, 10), HTCLIENT);
  // Row 65 is the last of the band and 66 the first outside; both lie over the lower plain
  // control, which starts at 40.
  EXPECT_EQ(hitTest(10, 65), HTCAPTION);
  EXPECT_EQ(hitTest(10, 66), HTCLIENT);

  // At 192 DPI the band doubles to 132 rows, so 131 is the last caption row; x 590 lands in the
  // doubled pad.
  window.GetPaintManager().SetDPI(192);
  window.Paint();
  EXPECT_EQ(hitTest(10, 131), HTCAPTION);
  EXPECT_EQ(hitTest(10, 132), HTCLIENT);
  EXPECT_EQ(hitTest(590, 10), HTCLIENT);
}

}  // namespace
