// The record browse list, bound to the expense file through TKK1: the list
// reads a record only for a line it shows.
#include "app/browse_records.h"

#include "app/open_data_file.h"
#include "app/pointer_rest.h"
#include "platform/display/palette.h"

namespace tk {
namespace {

// Runs the browse window over the expense file and returns with the file standing on the line the
// user left. BrowseRecords hands the address of an ExpenseListSource to the window's list field,
// and the list then asks the source for positions and line texts. All these calls share the file's
// one record buffer and current place, so any of them may leave another record there than the one
// wanted. That is why each step starts by reading its own position, and why the chosen record is
// read once more after the key loop.
constexpr Attr kWindowColour = colour(PcColour::White, PcColour::Magenta);
constexpr Attr kHeadColour = colour(PcColour::LightCyan, PcColour::Magenta);
constexpr Attr kShadowColour = colour(PcColour::Black, PcColour::Magenta);
constexpr TallysKey kByDate = TallysKey::TKK1;

// The expense file seen through TKK1, one record per position.
class ExpenseListSource final : public ListSource {
 public:
  explicit ExpenseListSource(ExpenseFile& file) : file_(file) {}

  std::optional<Position> first() override {
    file_.setToKeyStart(kByDate);
    return readAndPosition(file_.next());
  }
  std::optional<Position> last() override {
    file_.setToKeyEnd(kByDate);
    return readAndPosition(file_.previous());
  }
  std::optional<Position> next(Position from) override {
    // Puts the file back on `from` before stepping, because line() or highlighted() may have moved
    // it since. If `from` can no longer be read, the list ends here.
    if (file_.readAt(from) != FileCode::None) return std::nullopt;
    return readAndPosition(file_.next());
  }
  std::optional<Position> previous(Position from) override {
    if (file_.readAt(from) != FileCode::None) return std::nullopt;
    return readAndPosition(file_.previous());
  }
  std::string line(Position at) override {
    if (file_.readAt(at) != FileCode::None) return std::string();
    return BrowseLine(file_.record);
  }
  void highlighted(Position at) override { file_.readAt(at); }

 private:
  // Takes the code of a read already made; position() is asked only after success, so the end of
  // the file and a failed read both end the list.
  std::optional<Position> readAndPosition(FileCode code) {
    if (code != FileCode::None) return std::nullopt;
    return file_.position();
  }
  ExpenseFile& file_;
};

}  // namespace

std::string BrowseLine(const ExpenseRecord& record) {
  std::string line = " ";
  line += Picture::of("d1").format(record.Datefld);
  line += " ";
  line += Picture::of("t4").format(record.Timefld);
  line += " ";
  line += record.Catagory.view();
  line += " ";
  line += record.Description.view();
  line += " ";
  line += Picture::of("n8.2").format(record.Amount.toDouble());
  return padText(line, 76);
}

void BrowseRecords(Session& session) {
  // Declared before the window, so destroyed after it: the list field keeps a plain pointer to
  // this object.
  ExpenseListSource source(session.expenses);
  WindowLayout layout;
  layout.baseColour = kWindowColour;
  layout.texts = {
      {2, 31, "TALLYKEEPER BROWSE", kWindowColour},
      {4, 7, "Date     Time    Catagory           Description              Amount", kHeadColour},
  };
  layout.shadows = {ShadowItem{5, 4, 24, 77, kShadowColour}};  // the list's shadow
  layout.fields = {FieldDeclaration::makeList({5, 4, 20, 74, &source, palette::kList, palette::kListHighlight})};

  auto window = session.windows.open(layout);
  OpenDataFile(session);
  restPointer(session.windows);
  // Follows OpenDataFile because the source reads through that file. The 1 is the list, the only
  // field declared, as in listPosition below.
  window->reloadList(1);
  while (true) {
    window->accept();
    const int key = window->lastKey();
    // Esc leaves like Enter: there is no cancelling, and the highlighted record is taken either
    // way.
    if (key == key::kEnter || key == key::kEsc || key == key::kMouseDoubleClick) break;
  }
  if (const auto at = window->listPosition(1)) source.highlighted(*at);
  window->close();
}

}  // namespace tk
