// Compiled with a poisoned sqlite3.h first on the include path: the program's
// ledger files and the indexed-file service's interface build without
// SQLite's header.
#include "app/ledger_files.h"
#include "platform/storage/indexed_file.h"
#include "platform/storage/owner_secret.h"
#include "platform/storage/sharing_lock.h"
