// Stands first on the include path of the interface check: any header of
// the indexed-file service's interface that reaches SQLite's stops here.
#error "the indexed-file service's interface must not include SQLite's header"
