# The entry points for a newcomer: `make run` and `make test`.
# Both install what is missing, build, and then start the program or run
# the whole test suite. `make run` and `make install` use an optimised
# build without sanitizers of its own (build-release); `make test` builds
# with AddressSanitizer and UndefinedBehaviorSanitizer (build).
# The build shows one progress line (scripts/quiet-build) and the tests only
# those that fail and the summary (scripts/quiet-test); a compile error or a
# failing test is shown whole.
JOBS ?= $(shell nproc)
BUILD ?= build
RELEASE ?= build-release
PREFIX ?= /usr/local

.PHONY: deps configure build release-configure release run install uninstall test bench fuzz clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug -DTALLYKEEPER_SANITIZE=ON >/dev/null

build: configure
	@bash scripts/quiet-build $(BUILD) -j $(JOBS)

# The program users run, with its manual page: optimised, no sanitizers (a
# sanitized build cannot lock the owner identifier in memory), no tests.
release-configure: deps
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTALLYKEEPER_SANITIZE=OFF -DTALLYKEEPER_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

release: release-configure
	@bash scripts/quiet-build $(RELEASE) -j $(JOBS)

run: release
	@mkdir -p ledger
	@cd ledger && $(abspath $(RELEASE))/tallykeeper

# Puts the program in $(PREFIX)/bin, the manual page in
# $(PREFIX)/share/man/man1 and the bash completion in
# $(PREFIX)/share/bash-completion/completions (PREFIX=/usr/local unless
# given); uninstall removes these files from $(PREFIX) again. Both honour
# DESTDIR.
install: release
	@cmake --install $(RELEASE) --prefix $(PREFIX)

uninstall: release-configure
	@cmake -DPREFIX=$(PREFIX) -P $(RELEASE)/uninstall.cmake

test: build
	@bash scripts/quiet-test $(BUILD) -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTALLYKEEPER_SANITIZE=OFF -DTALLYKEEPER_TESTS=OFF -DTALLYKEEPER_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bash scripts/run-benchmarks build-bench

# The fuzz targets of tests/fuzz as libFuzzer programs, built with clang in
# build-fuzz and run FUZZ_SECONDS each. Only this target installs clang.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/install-deps --fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYKEEPER_SANITIZE=ON -DTALLYKEEPER_TESTS=OFF -DTALLYKEEPER_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_input_decoder fuzz_picture_reader fuzz_import_rows fuzz_date_format
	@bash tests/fuzz/run-fuzzers build-fuzz $(FUZZ_SECONDS)

clean:
	@rm -rf $(BUILD) $(RELEASE) build-bench build-fuzz
