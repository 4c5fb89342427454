// A small Active Accessibility client, as a screen reader sees a window from another process:
//   qlm_accclient tree  <window> <out>                  the tree of the window's client object
//   qlm_accclient focus <window> <out>                  the object with the focus
//   qlm_accclient hit   <window> <x> <y> <out>          the object at a screen point
//   qlm_accclient do    <window> <name> <out>           the default action of the first object
//                                                       of that name (depth first)
//   qlm_accclient watch <window> <out> <stop file> <s>  the focus, state, value, name, show,
//                                                       hide and reorder events of the
//                                                       window's process, until the stop file
//                                                       exists or s seconds have passed
// <window> is a decimal window handle or "class:<window class>". Every object is written as
// one UTF-8 line: role "name" [value=".."] [desc=".."] [action=".."] state=a|b at=x,y,w,h.
// A tree indents each level by two blanks; watch writes "ready" once its hook is set, then
// "<event> <line>" per event.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size,
                      nullptr, nullptr);
  return bytes;
}

class Output {
 public:
  explicit Output(const wchar_t* path) : file_(_wfopen(path, L"wb")) {}
  ~Output() {
    if (file_ != nullptr) fclose(file_);
  }
  bool Ok() const { return file_ != nullptr; }
  void Line(const std::string& line) {
    fputs(line.c_str(), file_);
    fputc('\n', file_);
    fflush(file_);
  }

 private:
  FILE* file_;
};

std::string RoleName(LONG role) {
  static const struct {
    LONG role;
    const char* name;
  } kRoles[] = {
      {ROLE_SYSTEM_CLIENT, "client"},           {ROLE_SYSTEM_WINDOW, "window"},
      {ROLE_SYSTEM_PUSHBUTTON, "pushbutton"},   {ROLE_SYSTEM_CHECKBUTTON, "checkbutton"},
      {ROLE_SYSTEM_RADIOBUTTON, "radiobutton"}, {ROLE_SYSTEM_STATICTEXT, "statictext"},
      {ROLE_SYSTEM_TEXT, "text"},               {ROLE_SYSTEM_PROGRESSBAR, "progressbar"},
      {ROLE_SYSTEM_GROUPING, "grouping"},       {ROLE_SYSTEM_GRAPHIC, "graphic"},
      {ROLE_SYSTEM_LINK, "link"},
  };
  for (const auto& known : kRoles) {
    if (known.role == role) return known.name;
  }
  return "role" + std::to_string(role);
}

std::string StateNames(LONG state) {
  static const struct {
    LONG bit;
    const char* name;
  } kStates[] = {
      {STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_FOCUSED, "focused"},
      {STATE_SYSTEM_PRESSED, "pressed"},         {STATE_SYSTEM_CHECKED, "checked"},
      {STATE_SYSTEM_READONLY, "readonly"},       {STATE_SYSTEM_HOTTRACKED, "hottracked"},
      {STATE_SYSTEM_INVISIBLE, "invisible"},     {STATE_SYSTEM_FOCUSABLE, "focusable"},
      {STATE_SYSTEM_PROTECTED, "protected"},
  };
  std::string names;
  for (const auto& known : kStates) {
    if ((state & known.bit) == 0) continue;
    if (!names.empty()) names += '|';
    names += known.name;
    state &= ~known.bit;
  }
  if (state != 0) {
    char rest[16];
    std::snprintf(rest, sizeof rest, "0x%lx", static_cast<unsigned long>(state));
    names += (names.empty() ? "" : "|") + std::string(rest);
  }
  return names.empty() ? "-" : names;
}

std::wstring Text(IAccessible* object, const VARIANT& child,
                  HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
  BSTR text = nullptr;
  std::wstring result;
  if (SUCCEEDED((object->*get)(child, &text)) && text != nullptr) result = text;
  SysFreeString(text);
  return result;
}

LONG Number(IAccessible* object, const VARIANT& child,
            HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) {
  VARIANT value;
  VariantInit(&value);
  LONG result = -1;
  if (SUCCEEDED((object->*get)(child, &value)) && V_VT(&value) == VT_I4) result = V_I4(&value);
  VariantClear(&value);
  return result;
}

std::string Describe(IAccessible* object, const VARIANT& child) {
  std::string line = RoleName(Number(object, child, &IAccessible::get_accRole)) + " \"" +
                     Utf8(Text(object, child, &IAccessible::get_accName)) + "\"";
  std::wstring value = Text(object, child, &IAccessible::get_accValue);
  if (!value.empty()) line += " value=\"" + Utf8(value) + "\"";
  std::wstring description = Text(object, child, &IAccessible::get_accDescription);
  if (!description.empty()) line += " desc=\"" + Utf8(description) + "\"";
  std::wstring action = Text(object, child, &IAccessible::get_accDefaultAction);
  if (!action.empty()) line += " action=\"" + Utf8(action) + "\"";
  line += " state=" + StateNames(Number(object, child, &IAccessible::get_accState));
  LONG x = 0, y = 0, w = 0, h = 0;
  if (SUCCEEDED(object->accLocation(&x, &y, &w, &h, child))) {
    line += " at=" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
            std::to_string(h);
  }
  return line;
}

VARIANT Self() {
  VARIANT self;
  V_VT(&self) = VT_I4;
  V_I4(&self) = CHILDID_SELF;
  return self;
}

// The children of an object as objects (a child given as a child id is asked for its object;
// one without its own object is left out).
std::vector<IAccessible*> Children(IAccessible* object) {
  std::vector<IAccessible*> result;
  LONG count = 0;
  if (FAILED(object->get_accChildCount(&count)) || count <= 0) return result;
  std::vector<VARIANT> children(count);
  LONG got = 0;
  if (FAILED(AccessibleChildren(object, 0, count, children.data(), &got))) return result;
  for (LONG i = 0; i < got; ++i) {
    IDispatch* dispatch = nullptr;
    if (V_VT(&children[i]) == VT_DISPATCH) {
      dispatch = V_DISPATCH(&children[i]);
      V_DISPATCH(&children[i]) = nullptr;
    } else if (V_VT(&children[i]) == VT_I4) {
      object->get_accChild(children[i], &dispatch);
    }
    IAccessible* child = nullptr;
    if (dispatch != nullptr &&
        SUCCEEDED(dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child)))) {
      result.push_back(child);
    }
    if (dispatch != nullptr) dispatch->Release();
    VariantClear(&children[i]);
  }
  return result;
}

void WriteTree(IAccessible* object, int depth, Output& out) {
  out.Line(std::string(depth * 2, ' ') + Describe(object, Self()));
  for (IAccessible* child : Children(object)) {
    WriteTree(child, depth + 1, out);
    child->Release();
  }
}

// The first object of the name in the tree, depth first (a new reference), or null.
IAccessible* FindByName(IAccessible* object, const std::wstring& name) {
  if (Text(object, Self(), &IAccessible::get_accName) == name) {
    object->AddRef();
    return object;
  }
  IAccessible* found = nullptr;
  for (IAccessible* child : Children(object)) {
    if (found == nullptr) found = FindByName(child, name);
    child->Release();
  }
  return found;
}

HWND TargetWindow(const wchar_t* target) {
  if (wcsncmp(target, L"class:", 6) == 0) {
    for (int i = 0; i < 100; ++i) {
      HWND window = FindWindowW(target + 6, nullptr);
      if (window != nullptr) return window;
      Sleep(100);
    }
    return nullptr;
  }
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(_wtoi64(target)));
}

IAccessible* ClientObject(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible,
                                        reinterpret_cast<void**>(&object)))) {
    return nullptr;
  }
  return object;
}

// A variant result (child id of the object, or an object) as one line.
std::string DescribeVariant(IAccessible* object, VARIANT& result) {
  std::string line = "none";
  if (V_VT(&result) == VT_I4) {
    line = Describe(object, result);
  } else if (V_VT(&result) == VT_DISPATCH && V_DISPATCH(&result) != nullptr) {
    IAccessible* found = nullptr;
    if (SUCCEEDED(V_DISPATCH(&result)->QueryInterface(IID_IAccessible,
                                                       reinterpret_cast<void**>(&found)))) {
      line = Describe(found, Self());
      found->Release();
    }
  }
  VariantClear(&result);
  return line;
}

// ---- watch ----

struct PendingEvent {
  DWORD event;
  HWND window;
  LONG object;
  LONG child;
};
std::deque<PendingEvent> g_pending;
HWND g_watched = nullptr;

// Events are only queued here: resolving them calls into the other process, and a nested
// callback during that call would write its line in the middle of another.
void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                         DWORD, DWORD) {
  if (window == g_watched && object == OBJID_CLIENT) {
    g_pending.push_back(PendingEvent{event, window, object, child});
  }
}

const char* EventName(DWORD event) {
  switch (event) {
    case EVENT_OBJECT_FOCUS: return "focus";
    case EVENT_OBJECT_STATECHANGE: return "state";
    case EVENT_OBJECT_VALUECHANGE: return "value";
    case EVENT_OBJECT_NAMECHANGE: return "name";
    case EVENT_OBJECT_SHOW: return "show";
    case EVENT_OBJECT_HIDE: return "hide";
    case EVENT_OBJECT_REORDER: return "reorder";
    default: return nullptr;
  }
}

int Watch(HWND window, Output& out, const wchar_t* stopFile, int seconds) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  g_watched = window;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_VALUECHANGE, nullptr,
                                       OnWinEvent, process, 0, WINEVENT_OUTOFCONTEXT);
  if (hook == nullptr) return 3;
  out.Line("ready");
  const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  while (static_cast<LONG>(end - GetTickCount()) > 0 &&
         GetFileAttributesW(stopFile) == INVALID_FILE_ATTRIBUTES) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    while (!g_pending.empty()) {
      PendingEvent pending = g_pending.front();
      g_pending.pop_front();
      const char* name = EventName(pending.event);
      if (name == nullptr) continue;
      IAccessible* object = nullptr;
      VARIANT child;
      VariantInit(&child);
      std::string line = std::string(name) + " ";
      if (SUCCEEDED(AccessibleObjectFromEvent(pending.window, pending.object, pending.child,
                                              &object, &child)) &&
          object != nullptr) {
        line += Describe(object, child);
        object->Release();
      } else {
        line += "unresolved " + std::to_string(pending.child);
      }
      VariantClear(&child);
      out.Line(line);
    }
  }
  UnhookWinEvent(hook);
  return 0;
}

int Run(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  const std::wstring command = argv[1];
  HWND window = TargetWindow(argv[2]);
  if (window == nullptr) return 3;
  if (command == L"watch") {
    if (argc < 6) return 2;
    Output out(argv[3]);
    return out.Ok() ? Watch(window, out, argv[4], _wtoi(argv[5])) : 3;
  }
  IAccessible* client = ClientObject(window);
  if (client == nullptr) return 3;
  int code = 0;
  if (command == L"tree") {
    Output out(argv[3]);
    WriteTree(client, 0, out);
  } else if (command == L"focus") {
    Output out(argv[3]);
    VARIANT focus;
    VariantInit(&focus);
    client->get_accFocus(&focus);
    out.Line(DescribeVariant(client, focus));
  } else if (command == L"hit" && argc >= 6) {
    Output out(argv[5]);
    VARIANT hit;
    VariantInit(&hit);
    client->accHitTest(_wtoi(argv[3]), _wtoi(argv[4]), &hit);
    out.Line(DescribeVariant(client, hit));
  } else if (command == L"do" && argc >= 5) {
    Output out(argv[4]);
    IAccessible* found = FindByName(client, argv[3]);
    if (found == nullptr) {
      out.Line("not found");
      code = 1;
    } else {
      char result[32];
      std::snprintf(result, sizeof result, "0x%08lx",
                    static_cast<unsigned long>(found->accDoDefaultAction(Self())));
      out.Line(result);
      found->Release();
    }
  } else {
    code = 2;
  }
  client->Release();
  return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Screen coordinates as the window's own (per-monitor aware) process sees them.
  SetProcessDPIAware();
  CoInitialize(nullptr);
  int code = Run(argc, argv);
  CoUninitialize();
  return code;
}
