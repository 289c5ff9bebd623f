// The program's entry: hands the command line to start-up.
#include <cstdio>

int main() {
  std::puts("Tallykeeper, an expense ledger for the text terminal.");
  return 0;
}
