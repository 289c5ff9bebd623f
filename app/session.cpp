// Ending the program through the session, and the clean-ups it runs first.
#include "app/session.h"

#include <cstdlib>

namespace tk {

int CleanUps::add(std::function<void()> cleanUp) {
  const int id = nextId_++;
  entries_.emplace_back(id, std::move(cleanUp));
  return id;
}

void CleanUps::remove(int id) {
  std::erase_if(entries_, [id](const auto& entry) { return entry.first == id; });
}

void CleanUps::runAll() {
  // Each leaves the list before it runs, so that one which ends the program
  // again (or a second way out) never runs anything twice.
  while (!entries_.empty()) {
    std::function<void()> cleanUp = std::move(entries_.back().second);
    entries_.pop_back();
    if (cleanUp) cleanUp();
  }
}

void EndProgram(Session& session, int exitCode) {
  session.cleanUps.runAll();
  if (session.endProgram) session.endProgram(exitCode);
  std::exit(exitCode);  // an ending that returned must still end the program
}

}  // namespace tk
