// The progress window: a popup of our own class with the label drawn on it
// and the common controls' progress bar as its child.
#include "ui_win32/progress_window.hpp"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "ui_win32/font_choice.hpp"
#include "ui_win32/wide_text.hpp"

namespace lkrva::ui::win32 {
namespace {

constexpr wchar_t kClassName[] = L"LKRVA.ProgressWindow";
constexpr wchar_t kRunningCaption[] = L"正在计算中，请稍等...";
constexpr wchar_t kFinishedCaption[] = L"计算完毕！";
constexpr UINT_PTR kBarId = 1;
// How often Step paints what has been uncovered while the bar does not
// move: a run of a million stations would otherwise spend its time on it.
constexpr ULONGLONG kRepaintIntervalMs = 50;

/// The label's font: the clerical-script face when installed, else another
/// face that shows both captions, else whatever face the system maps the
/// GB2312 character set to; bold, characters 19 pixels high.
HFONT MakeLabelFont() {
  const std::wstring face =
      FirstFaceShowing(kLabelFaces, std::wstring(kRunningCaption) + kFinishedCaption);
  LOGFONTW font{};
  font.lfHeight = -kProgressLabelHeight;  // negative: the character height, not the cell's
  font.lfWeight = FW_BOLD;
  font.lfCharSet = GB2312_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

/// What a window paints, which outlives the run's ProgressWindow: the
/// window is destroyed only when its release is dispatched.
struct WindowState {
  HWND window = nullptr;
  HFONT font = nullptr;
  std::wstring caption = kRunningCaption;

  WindowState() : font(MakeLabelFont()) {}
  ~WindowState() {
    if (font) DeleteObject(font);
  }
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;

  void Paint(HDC dc) const {
    HGDIOBJ before = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kProgressLabelColour);
    TextOutW(dc, kProgressLabelLeft, kProgressLabelTop, caption.c_str(),
             static_cast<int>(caption.size()));
    if (before) SelectObject(dc, before);
  }
};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/// Every progress window not yet destroyed, with what it holds, from any
/// thread. A window frees its state as it is destroyed (WM_NCDESTROY); the
/// one instance goes when the module unloads and takes the windows still
/// waiting for their release with it, and the state of any window that
/// went with its thread without telling us.
class LiveWindows {
 public:
  LiveWindows() = default;
  ~LiveWindows() { DestroyAll(); }
  LiveWindows(const LiveWindows&) = delete;
  LiveWindows& operator=(const LiveWindows&) = delete;

  WindowState* Add() {
    const std::lock_guard lock(mutex_);
    return states_.emplace_back(std::make_unique<WindowState>()).get();
  }

  /// Frees the state of a window as it is destroyed.
  void Remove(const WindowState* state) {
    std::unique_ptr<WindowState> gone;
    const std::lock_guard lock(mutex_);
    const auto at = std::find_if(states_.begin(), states_.end(),
                                 [&](const auto& held) { return held.get() == state; });
    if (at == states_.end()) return;
    gone = std::move(*at);
    states_.erase(at);
  }

  /// What DestroyProgressWindows does.
  void DestroyAll() {
    std::vector<std::unique_ptr<WindowState>> states;
    {
      const std::lock_guard lock(mutex_);
      states.swap(states_);
    }
    for (const auto& state : states) {
      HWND window = state->window;
      // Still ours: the same handle may by now name another window.
      if (!window || !IsWindow(window) ||
          GetWindowLongPtrW(window, GWLP_USERDATA) != reinterpret_cast<LONG_PTR>(state.get())) {
        continue;
      }
      if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);  // its state goes below
        DestroyWindow(window);
      } else {
        // Our procedure goes with the module: the system's own destroys
        // the window on WM_CLOSE when its thread next handles messages.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
        PostMessageW(window, WM_CLOSE, 0, 0);
      }
    }
    // Fails, harmlessly, while a window of another thread still has it.
    if (module_) UnregisterClassW(kClassName, module_);
  }

  /// Registers the window class of `module`; an earlier registration of
  /// ours is fine.
  void RegisterWindowClass(HINSTANCE module) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = module;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.lpszClassName = kClassName;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      throw std::runtime_error("the progress window's class cannot be registered");
    }
    const std::lock_guard lock(mutex_);
    module_ = module;
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<WindowState>> states_;
  HINSTANCE module_ = nullptr;
};

LiveWindows& Live() {
  static LiveWindows live;
  return live;
}

WindowState* StateOf(HWND window) {
  return reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* state = static_cast<WindowState*>(create->lpCreateParams);
    state->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      HBRUSH sky = CreateSolidBrush(kProgressBackground);
      FillRect(reinterpret_cast<HDC>(wparam), &client, sky);
      DeleteObject(sky);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (const WindowState* state = StateOf(window)) state->Paint(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      return 0;  // the run closes the window, nobody else (Alt+F4 included)
    case kProgressReleaseMessage:
      DestroyWindow(window);
      return 0;
    case WM_NCDESTROY:
      if (const WindowState* state = StateOf(window)) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        Live().Remove(state);
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

ProgressWindow::ProgressWindow(HINSTANCE module, std::int32_t maximum)
    : maximum_(maximum > 0 ? maximum : 0) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  LiveWindows& live = Live();
  live.RegisterWindowClass(module);
  WindowState* state = live.Add();

  constexpr DWORD kStyle = WS_POPUP | WS_CLIPCHILDREN;
  constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  RECT frame{0, 0, kProgressClientWidth, kProgressClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  window_ = CreateWindowExW(kExStyle, kClassName, kProgressWindowTitle, kStyle, left, top, width,
                            height, nullptr, nullptr, module, state);
  if (!window_) {
    live.Remove(state);  // a window that failed on the way has removed it already
    throw std::runtime_error("the progress window cannot be created");
  }
  // Block style: without PBS_SMOOTH the bar is drawn in separate blocks.
  bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, kProgressBarLeft,
                         kProgressBarTop, kProgressBarWidth, kProgressBarHeight, window_,
                         reinterpret_cast<HMENU>(kBarId), module, nullptr);
  if (bar_) {
    // The classic look of separate blocks wherever the bar runs: a visual
    // style (Wine's own theme, say) would draw it as one smooth band. A
    // blank, not an empty, name turns the style off on Windows and in Wine.
    SetWindowTheme(bar_, L" ", L" ");
    SendMessageW(bar_, PBM_SETRANGE32, 0, maximum_);
    SendMessageW(bar_, PBM_SETPOS, 0, 0);
    SendMessageW(bar_, PBM_SETSTEP, 1, 0);
  }
  ShowWindow(window_, SW_SHOW);
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Repaint();
}

ProgressWindow::~ProgressWindow() {
  // The window goes when the thread's message loop next dispatches this;
  // only a queue too full to take it makes it go now.
  if (!PostMessageW(window_, kProgressReleaseMessage, 0, 0)) DestroyWindow(window_);
}

bool ProgressWindow::BarWouldChange() const {
  if (position_ == maximum_) return true;  // the full bar is always shown
  // The control fills width * position / maximum pixels of its inside; its
  // edge takes at most a few pixels of each side.
  for (std::int64_t width = kProgressBarWidth - 8; width <= kProgressBarWidth; ++width) {
    if (width * position_ / maximum_ != width * shown_ / maximum_) return true;
  }
  return false;
}

void ProgressWindow::Repaint() {
  last_repaint_ = GetTickCount64();
  // Paints what is invalid now, the bar included, through the window
  // procedure: no message is taken from the queue.
  RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void ProgressWindow::Step() {
  if (position_ >= maximum_) return;  // full: it stays so
  ++position_;
  // The control paints every new position at once, which takes about a
  // millisecond under Wine: a step that moves no pixel of the bar is not
  // sent, so that a run of a million stations does not spend its time on
  // the window. The bar always gets the position that it then draws.
  if (BarWouldChange()) {
    shown_ = position_;
    if (bar_) SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position_), 0);
    Repaint();
  } else if (GetTickCount64() - last_repaint_ >= kRepaintIntervalMs) {
    Repaint();
  }
}

void ProgressWindow::Finish(const std::string& caption) {
  if (WindowState* state = StateOf(window_)) state->caption = Utf8ToWide(caption);
  InvalidateRect(window_, nullptr, TRUE);
  Repaint();
}

void DestroyProgressWindows() { Live().DestroyAll(); }

}  // namespace lkrva::ui::win32
