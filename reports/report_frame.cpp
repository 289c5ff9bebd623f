// The report frame on the screen: the guard, the destination, the output,
// the progress window, and the delivery.
#include "reports/report_frame.h"

#include <memory>
#include <optional>
#include <string>

#include "app/message_window.h"
#include "app/open_data_file.h"
#include "platform/system/memory_file.h"
#include "platform/system/output_devices.h"
#include "platform/system/text_files.h"
#include "reports/choose_destination.h"
#include "reports/progress_window.h"
#include "reports/report_destination.h"
#include "viewer/view_text_file.h"

namespace tk {
namespace {

// The output of one run, opened at step 5.
struct OpenedOutput {
  // Kept after opening, since its kind later picks the printer stream and the wording of a failed
  // close.
  ReportTarget target;
  std::string name;  // what messages call it
  std::unique_ptr<OutputSink> sink;
  // Set for a screen report and null otherwise, which is how RunReport tells the two apart. It is
  // a second share of the file the sink writes to, so the text outlives the sink.
  std::shared_ptr<MemoryFile> screenFile;  // a screen report's
};

void cannotOpen(Session& session, const std::string& name, FileCode code) {
  ShowMessage(session, "Report output cannot be opened:", name, quoteAsError(code));
}

void printerNotResponding(Session& session) { ShowMessage(session, "Printer is not responding", "", ""); }

// Steps 3 to 5 after the dialog: what ReportDestination names, the printer
// test, and the opening. Nothing when the report ends here (its message,
// if any, shown).
std::optional<OpenedOutput> openOutput(Session& session) {
  OpenedOutput opened;
  opened.target = reportTargetOf(session.reportDestination);
  // Each case returns by itself: an empty result ends the report, a filled one carries an opened
  // sink.
  switch (opened.target.kind) {
    case ReportTarget::Kind::Cancel:
      return std::nullopt;
    case ReportTarget::Kind::Nothing:
      ShowMessage(session, "No report destination was chosen.", "", "");
      return std::nullopt;
    case ReportTarget::Kind::Screen: {
      // Whatever spelling chose the screen, the session now holds the one name under which
      // RunReport shows the memory file to the viewer.
      session.reportDestination = kScreenReportName;
      opened.name = kScreenReportName;
      Result<std::shared_ptr<MemoryFile>> file = MemoryFile::create();
      if (!file) {
        cannotOpen(session, opened.name, fileCodeOf(file.error()));
        return std::nullopt;
      }
      opened.screenFile = file.value();
      opened.sink = std::make_unique<MemoryFileSink>(opened.screenFile);
      return opened;
    }
    case ReportTarget::Kind::Port: {
      const Port port = *opened.target.port;
      opened.name = port.name();
      // With no devices a printer counts as not ready. This return comes before the destination is
      // cleared, so the chosen port stays in the session; other ports skip the test.
      if (port.kind == Port::Kind::Printer && (session.devices == nullptr || !session.devices->printerReady(port))) {
        printerNotResponding(session);
        return std::nullopt;
      }
      // Cleared before the port is opened, so it is blank after a failed opening too.
      session.reportDestination.clear();  // nothing for the viewer to show
      if (session.devices == nullptr) {
        cannotOpen(session, opened.name, FileCode::AccessDenied);
        return std::nullopt;
      }
      Result<std::unique_ptr<OutputSink>> sink = session.devices->openPort(port);
      if (!sink) {
        cannotOpen(session, opened.name, fileCodeOf(sink.error()));
        return std::nullopt;
      }
      opened.sink = std::move(sink).value();
      return opened;
    }
    case ReportTarget::Kind::File: {
      // reportDestination is left as it is here, because ViewTextFile later gets nothing but the
      // session to find the file by.
      opened.name = opened.target.fileName;
      if (session.devices == nullptr) {
        cannotOpen(session, opened.name, FileCode::AccessDenied);
        return std::nullopt;
      }
      Result<std::unique_ptr<OutputSink>> sink = session.devices->createFile(opened.name);
      if (!sink) {
        cannotOpen(session, opened.name, fileCodeOf(sink.error()));
        return std::nullopt;
      }
      opened.sink = std::move(sink).value();
      return opened;
    }
  }
  return std::nullopt;
}

// The kind is tested first because `port` is read for a port target alone.
bool isPrinterPort(const ReportTarget& target) {
  return target.kind == ReportTarget::Kind::Port && target.port->kind == Port::Kind::Printer;
}

// The final progress count in OP_AMT, which holds up to 9,999,999.
void keepFinalCount(Session& session, int64_t count) {
  // The amount is built from cents, so a count of 250 goes in as 25000 and reads 250.00. A count
  // too large for the field leaves OP_AMT as it was.
  if (Result<PackedAmount> amount = PackedAmount::fromCents(count * 100)) session.options.record.OP_AMT = amount.value();
}

}  // namespace

void RunReport(Session& session, const ReportDefinition& report) {
  OpenDataFile(session);
  if (session.expenses.records() < 1) {
    ShowMessage(session, "THERE ARE NO RECORDS IN THE DATA FILE ", "Add at least one record before running",
                "any reports.  Thank you.");
    return;
  }

  ChooseDestination(session);
  std::optional<OpenedOutput> opened = openOutput(session);
  if (!opened) return;

  session.options.record.OP_AMT = PackedAmount();
  // Declared outside the block so that both results outlast the progress window; their messages
  // come once it is gone.
  Status written;
  Status closed;
  {
    // The block ends the life of `output`, which writes through the sink by reference, before the
    // sink itself is let go below.
    ProgressWindow window(session.windows, report.progressTitles);
    ProgressCounter progress(&window);
    ReportOutput output(*opened->sink,
                        isPrinterPort(opened->target) ? ReportOutput::Stream::PrinterPort : ReportOutput::Stream::Plain);
    written = WriteReport(report, session.expenses, session.options.record, output, progress, session.clock());
    // Closed even when the reading failed, and the final count is kept in that case too.
    closed = output.close();
    keepFinalCount(session, progress.value());
    window.close();
  }
  // The sink goes before the viewer reads what it wrote.
  opened->sink.reset();

  // A failed reading is told first and alone: a close that failed as well goes unmentioned, and
  // the viewer is not opened.
  if (!written) {
    ShowMessage(session, "The report stopped: the ledger cannot be read", session.expenses.name(),
                quoteAsError(fileCodeOf(written.error())));
    return;
  }
  if (!closed) {
    if (opened->target.kind == ReportTarget::Kind::Port) {
      printerNotResponding(session);
    } else {
      ShowMessage(session, "Report output could not be written:", opened->name, quoteAsError(fileCodeOf(closed.error())));
    }
    return;
  }

  // A screen report without a text file service ends here unseen; the other branch excludes it, as
  // there is no file on disk to show.
  if (opened->screenFile && session.textFiles != nullptr) {
    session.textFiles->show(kScreenReportName, opened->screenFile);
    ViewTextFile(session);
    session.textFiles->withdraw(kScreenReportName);
  } else if (!opened->screenFile) {
    ViewTextFile(session);  // shows the file; nothing after a port report (ReportDestination blank)
  }
}

}  // namespace tk
