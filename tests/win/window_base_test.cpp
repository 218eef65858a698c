// The window base: the object is deleted exactly once however the window goes (also
// when its creation fails before or after WM_NCCREATE), a dialog-like window's owner is
// enabled again, an object outlives a handler that destroys its window, and every tool
// window's opening reports a creation that fails half-way.
#include "win/window_base.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "common/utf8.h"
#include "companion/win/library_help_window.h"
#include "app/processing/win/processing_window.h"
#include "tests/win/gui_test_support.h"
#include "tools/win/cleanup_window.h"
#include "tools/win/find_replace_window.h"
#include "app/win/text_export_window.h"
#include "win/window_classes.h"

namespace tarvelo::testing {
namespace {

constexpr wchar_t kTestWindowClass[] = L"TarveloWindowBaseTest";
constexpr UINT kDestroyYourselfMessage = WM_APP + 7;

enum class FailAt { Nowhere, BeforeNcCreate, NcCreate, Create };

class CountingWindow : public WindowBase {
 public:
  CountingWindow(int& deletions, FailAt failAt) : deletions_(deletions), failAt_(failAt) {}
  ~CountingWindow() override { ++deletions_; }

  // Set when the window destroyed itself inside a handler: what the object saw after.
  bool sawDestroyed = false;
  int deletionsSeen = -1;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCCREATE && failAt_ == FailAt::NcCreate) return FALSE;
    if (message == WM_CREATE && failAt_ == FailAt::Create) return -1;
    if (message == kDestroyYourselfMessage) {
      DestroyWindow(hwnd_);
      sawDestroyed = destroyed_;
      deletionsSeen = deletions_;
      return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  int& deletions_;
  FailAt failAt_;
};

WindowFrame TestFrame(FailAt failAt) {
  // A child style without a parent fails inside CreateWindowExW before any message.
  DWORD style = failAt == FailAt::BeforeNcCreate ? WS_CHILD : WS_POPUP | WS_CAPTION;
  return {.className = kTestWindowClass, .title = L"test", .style = style, .width = 200, .height = 100,
          .disablesOwner = true};
}

using WindowBaseTest = GuiTest;

TEST_F(WindowBaseTest, DeletesTheObjectExactlyOnceHoweverCreationEnds) {
  OpenMain();
  struct Case {
    const char* name;
    FailAt failAt;
    bool created;
  };
  const Case cases[] = {
      {"fails before WM_NCCREATE", FailAt::BeforeNcCreate, false},
      {"WM_NCCREATE refuses", FailAt::NcCreate, false},
      {"WM_CREATE refuses", FailAt::Create, false},
      {"created, then destroyed", FailAt::Nowhere, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int deletions = 0;
    // Only a child without a parent fails that early.
    HWND owner = c.failAt == FailAt::BeforeNcCreate ? nullptr : main;
    HWND hwnd = OpenProgramWindow(std::make_unique<CountingWindow>(deletions, c.failAt), TestFrame(c.failAt), owner);
    EXPECT_EQ(hwnd != nullptr, c.created);
    EXPECT_EQ(deletions, c.created ? 0 : 1);
    if (c.created) {
      EXPECT_FALSE(IsWindowEnabled(main));
      DestroyWindow(hwnd);
      EXPECT_EQ(deletions, 1);
    }
    PumpPending();
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(IsWindowEnabled(main));
  }
}

TEST_F(WindowBaseTest, ObjectOutlivesTheHandlerThatDestroysItsWindow) {
  OpenMain();
  int deletions = 0;
  auto object = std::make_unique<CountingWindow>(deletions, FailAt::Nowhere);
  CountingWindow* window = object.get();
  HWND hwnd = OpenProgramWindow(std::move(object), TestFrame(FailAt::Nowhere), main);
  ASSERT_NE(hwnd, nullptr);
  bool sawDestroyed = false;
  int deletionsSeen = -1;
  window->Guarded([&] {
    SendMessageW(hwnd, kDestroyYourselfMessage, 0, 0);
    sawDestroyed = window->sawDestroyed;
    deletionsSeen = window->deletionsSeen;
  });
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(sawDestroyed);
  EXPECT_EQ(deletionsSeen, 0);  // still there inside the handler
  EXPECT_EQ(deletions, 1);      // gone once the outermost handler returned
}

TEST_F(WindowBaseTest, ToolWindowCreationFailingHalfWayIsReported) {
  using Opener = std::function<HWND(HWND main, AppState& state, UiPort& port)>;
  struct Case {
    const wchar_t* className;
    WindowId id;
    Opener open;
  };
  const Case cases[] = {
      {kProcessingWindowClass, WindowId::Processing, OpenProcessingWindow},
      {kTextExportWindowClass, WindowId::TextExport, OpenTextExportWindow},
      {kCleanupWindowClass, WindowId::Cleanup, OpenCleanupWindow},
      {kFindReplaceWindowClass, WindowId::FindReplace, OpenFindReplaceWindow},
      {kLibraryHelpWindowClass, WindowId::LibraryHelp, [](HWND owner, AppState&, UiPort&) {
         return OpenLibraryHelpWindow(owner);
       }},
  };
  OpenMain();
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.className));
    {
      ScopedCreationFailure failure(c.className);
      EXPECT_EQ(c.open(main, state, port), nullptr);
      port.OpenWindow(c.id);  // the way the commands open it
      PumpPending();
      EXPECT_EQ(FindProgramWindow(c.id), nullptr);
      EXPECT_TRUE(IsWindowEnabled(main));
      EXPECT_TRUE(IsWindow(main));
    }
    HWND window = c.open(main, state, port);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindProgramWindow(c.id), window);
    DestroyWindow(window);
    PumpPending();
    EXPECT_TRUE(IsWindowEnabled(main));
  }
}

}  // namespace
}  // namespace tarvelo::testing
