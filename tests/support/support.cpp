// Shared test support: fixtures for the program folders.
