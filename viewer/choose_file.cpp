// The file chooser: a directory list and a file list filled from the
// directory services, the file mask, and View, which hands the highlighted
// file to the viewer through ReportDestination.
#include "viewer/choose_file.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/message_window.h"
#include "app/pointer_rest.h"
#include "help/help_screen.h"
#include "platform/display/colours.h"
#include "platform/display/palette.h"
#include "platform/system/directories.h"
#include "platform/system/text_list.h"
#include "platform/values/file_code.h"
#include "platform/values/fixed_text.h"
#include "viewer/text_list_source.h"
#include "viewer/view_text_file.h"

namespace tk {
namespace {

// Fields, in declaration order (field 3 shows CurrentDir), and the menu items.
constexpr int kViewButton = 1, kMaskField = 2, kFileList = 4, kDirectoryList = 5;
constexpr int kExitMenu = -1, kHelpMenu = -2;

constexpr const char* kNoMatch = "  NO MATCH  ";
constexpr const char* kParentEntry = "../";
constexpr const char* kEveryFile = "*.*";

const Attr kBaseColour = colour(PcColour::White, PcColour::Blue);
const Attr kTitleColour = colour(PcColour::Blue, PcColour::LightGrey);
const Attr kInnerColour = colour(PcColour::Black, PcColour::Cyan);
const Attr kHeadingColour = colour(PcColour::Yellow, PcColour::Cyan);
const Attr kShadowColour = colour(PcColour::Black, PcColour::Blue);
const Attr kMaskColour = colour(PcColour::Black, PcColour::Cyan);

// The next-focus mode after the lists are filled again.
enum class NextFocus { Unchanged, FileList, DirectoryList };

class FileChooser {
 public:
  explicit FileChooser(Session& session)
      : session_(session), windows_(session.windows), fileSource_(fileList_), directorySource_(directoryList_) {}

  void run() {
    if (session_.directories == nullptr) return;
    window_ = windows_.open(layout());
    restPointer(windows_);
    fileMask_ = kEveryFile;
    Result<std::string> start = session_.ledgerFolder.empty() ? session_.directories->current()
                                : session_.ledgerFolder.ends_with('/') ? Result<std::string>(session_.ledgerFolder)
                                                                      : Result<std::string>(session_.ledgerFolder + "/");
    if (!start) {
      ShowMessage(session_, quoteAsError(start.error().code),
                  "The current directory cannot be read.", "");
      return;
    }
    currentDir_ = start.value();
    if (!fillLists()) return;
    for (;;) {
      const int completed = window_->accept();
      const int key = window_->lastKey();
      if (key == key::kEsc) return;
      switch (completed) {
        case kFileList:
          if (key == key::kEnter || key == key::kMouseDoubleClick) {
            window_->select(kViewButton);
            windows_.pressKey(key::kEnter);  // View runs on the file
            restPointer(windows_);
          }
          break;
        case kMaskField:
          if (!maskChanged()) break;
          nextFocus_ = NextFocus::FileList;
          if (!fillLists()) return;
          break;
        case kDirectoryList:
          if (window_->focusedField() == kDirectoryList && (key == key::kEnter || key == key::kMouseDoubleClick)) {
            if (!enterHighlightedDirectory()) return;
          }
          break;
        case kViewButton:
          view();
          break;
        case kHelpMenu:
          ShowHelpScreen(windows_, HelpScreenId::kTextViewer);
          restPointer(windows_);
          break;
        case kExitMenu:
          return;
        default:
          break;
      }
    }
  }

 private:
  // Fills both lists from the disk; false when the directory yields nothing
  // at all, which closes the chooser.
  bool fillLists() {
    directoryList_.clear();
    fileList_.clear();
    noMatch_ = false;
    filledMask_ = std::string(trimBoth(fileMask_.view()));
    Result<std::vector<DirectoryEntry>> found = session_.directories->list(currentDir_);
    if (!found || found.value().empty()) return false;

    std::vector<std::string> directories, files;
    for (const DirectoryEntry& entry : found.value()) {
      if (entry.isDirectory)
        directories.push_back(entry.name == ".." ? kParentEntry : entry.name);
      else if (maskMatches(filledMask_, entry.name))
        files.push_back(entry.name);
    }
    // Ascending, letter case aside, with the parent first whatever the
    // names after it.
    std::sort(directories.begin(), directories.end(), [](const std::string& a, const std::string& b) {
      if ((a == kParentEntry) != (b == kParentEntry)) return a == kParentEntry;
      return nameBefore(a, b);
    });
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) { return nameBefore(a, b); });
    addAll(directoryList_, directories);
    if (files.empty()) {
      (void)fileList_.add(kNoMatch);
      noMatch_ = true;
    } else {
      addAll(fileList_, files);
    }

    window_->reloadList(kFileList);
    window_->reloadList(kDirectoryList);
    window_->redisplayAll();
    if (nextFocus_ == NextFocus::DirectoryList) window_->select(kDirectoryList);
    if (nextFocus_ == NextFocus::FileList) window_->select(kFileList);
    return true;
  }

  // Adds names until the list takes no more.
  static void addAll(TextList& list, const std::vector<std::string>& names) {
    for (const std::string& name : names)
      if (!list.add(name)) break;
  }

  bool maskChanged() {
    const bool typed = window_->changed(kMaskField);
    window_->takeContents();
    return typed || trimBoth(fileMask_.view()) != filledMask_;
  }

  // False when the directory now shown yields nothing, which closes the
  // chooser.
  bool enterHighlightedDirectory() {
    const auto at = window_->listPosition(kDirectoryList);
    if (!at) return true;
    const std::string entry(directoryList_.at(static_cast<size_t>(*at)));
    Result<std::string> entered = session_.directories->enter(currentDir_, entry == kParentEntry ? ".." : entry);
    nextFocus_ = NextFocus::DirectoryList;
    if (!entered) {
      // The directory may have gone since the lists were read: read them
      // again, so that what is listed is there.
      windows_.beep();
      return fillLists();
    }
    currentDir_ = entered.value();
    return fillLists();
  }

  // Views the highlighted file, the one the user sees.
  void view() {
    const auto at = window_->listPosition(kFileList);
    if (noMatch_ || !at) {
      window_->select(kDirectoryList);
      return;
    }
    session_.reportDestination = currentDir_ + std::string(fileList_.at(static_cast<size_t>(*at)));
    session_.reportDestinationViewed = true;  // for the viewer only, never for a report
    ViewTextFile(session_);
    windows_.setRows(25);
    windows_.redraw();
    restPointer(windows_);
  }

  WindowLayout layout() {
    WindowLayout layout;
    layout.baseColour = kBaseColour;
    layout.menuBar = MenuBarLayout{1, {MenuEntry::item("Exit"), MenuEntry::item("Help")}};
    layout.fills = {{4, 22, 15, 37, ' ', kInnerColour}};
    layout.boxes = {
        {3, 16, 22, 64, kBaseColour},
        {4, 22, 18, 58, kInnerColour, {6}, {{41, 6, 18}}},
    };
    layout.shadows = {
        {3, 16, 22, 64, kShadowColour},
        {4, 22, 18, 58, kShadowColour},
    };
    layout.texts = {
        {1, 32, "ASCII FILE VIEWER", kTitleColour},
        {7, 24, "Directory", kHeadingColour},
        {7, 44, "File", kHeadingColour},
        {20, 23, "File Mask:", kBaseColour},
    };
    layout.fields = {
        FieldDeclaration::makeButton({20, 45, "   View   ", palette::kButton, palette::kSelected}),
        FieldDeclaration::makeEntry({20, 34, "s5", bindText(fileMask_), kMaskColour, palette::kSelected}),
        FieldDeclaration::makeDisplay({5, 25, "s30", bindString(currentDir_, 30), kInnerColour, kInnerColour}),
        FieldDeclaration::makeList({8, 43, 10, 15, &fileSource_, palette::kList, palette::kListHighlight}),
        FieldDeclaration::makeList({8, 23, 10, 17, &directorySource_, palette::kList, palette::kListHighlight}),
    };
    return layout;
  }

  Session& session_;
  WindowService& windows_;
  std::string currentDir_;  // absolute, ending with "/", the whole path
  FixedText<5> fileMask_;
  std::string filledMask_;  // the mask the lists were filled with
  TextList fileList_, directoryList_;
  TextListSource fileSource_, directorySource_;
  bool noMatch_ = false;
  NextFocus nextFocus_ = NextFocus::Unchanged;
  std::unique_ptr<Window> window_;  // last: it shows the lists above
};

}  // namespace

void ChooseFile(Session& session) { FileChooser(session).run(); }

}  // namespace tk
