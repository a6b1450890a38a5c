# The README's commands. Each one installs what is missing first.
BUILD ?= build
TYPE  ?= RelWithDebInfo
JOBS  ?= $(shell nproc)
CTEST_ARGS ?=
PREFIX ?= /usr/local

.PHONY: deps configure build run test test-fast test-asan bench fuzz format format-check clean install \
	uninstall deb windows windows-package windows-installer

deps:
	@scripts/install-deps.sh

# The sanitizer, fuzz and Windows trees are declared in every build folder but built only
# by the targets that test them (cmake/PindrelSubbuilds.cmake).
# The Windows program and its tests under Wine come with them where the static Qt for
# Windows is cached, or where the machine has the cores to build it within CI's time
# (building it first); WINE_PROGRAM_TESTS=OFF leaves them out.
WINE_PROGRAM_TESTS ?= ON
WINDOWS_PROGRAM ?= $(shell if [ "$(WINE_PROGRAM_TESTS)" = ON ] && \
	{ scripts/build-qt-windows.sh --check || [ $$(nproc) -ge 8 ]; }; then echo ON; else echo OFF; fi)
configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) -DPINDREL_SUBBUILDS=ON \
	  -DPINDREL_WINDOWS_PROGRAM=$(WINDOWS_PROGRAM) >/dev/null

# The program, its tests and nothing else.
build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/pindrel

# Everything: the formatting, the sanitizer, fuzz and Windows trees, every test.
test: format-check build
	@free=$$(df -Pk . "$${TMPDIR:-/tmp}" | awk 'NR > 1 { print int($$4 / 1048576) }' | sort -n | head -1); \
	  if [ "$$free" -lt 6 ]; then \
	    echo "make test: warning: $$free GB free for the build or the tests' folders; the" \
	      "sanitizer trees and the Wine prefixes need about 6 more, and saves that fail for" \
	      "want of space fail tests"; \
	  fi
	@if [ "$(WINDOWS_PROGRAM)" != ON ]; then \
	  if [ "$(WINE_PROGRAM_TESTS)" != ON ]; then \
	    echo "make test: pindrel.exe's tests under Wine skipped: WINE_PROGRAM_TESTS=$(WINE_PROGRAM_TESTS)"; \
	  else \
	    echo "make test: pindrel.exe's tests under Wine skipped: no static Qt for Windows" \
	      "in $$(scripts/build-qt-windows.sh --prefix) and $$(nproc) cores, fewer than" \
	      "the 8 that build it in time"; \
	  fi; \
	fi
	@cmake --build $(BUILD) -j$(JOBS) --target subbuilds
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) $(CTEST_ARGS)

# The Windows program: $(WIN_BUILD)/pindrel.exe with its resource folder beside it,
# against the static Qt for Windows (built first if the cache lacks it), and the window
# probe that its benchmark under Wine starts Wine's services with.
WIN_BUILD ?= build-win
windows: deps
	@qt=$$(scripts/build-qt-windows.sh) && \
	  cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$$qt" >/dev/null && \
	  cmake --build $(WIN_BUILD) -j$(JOBS) --target pindrel pindrel_window_probe

# A zip of pindrel.exe, its resource folder and how to run it: $(WIN_BUILD)/pindrel-windows.zip.
windows-package: windows
	@scripts/package-windows.sh $(WIN_BUILD)

# The per-user installer of the Windows program: $(WIN_BUILD)/pindrel-setup.exe, made with
# nsis (scripts/package-windows-installer.sh, packaging/windows/pindrel.nsi).
windows-installer: windows
	@scripts/package-windows-installer.sh $(WIN_BUILD)

# The developer's loop: the unit and widget tests of the main tree.
test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L 'unit|widget' -LE asan $(CTEST_ARGS)

# The Qt-free core and the widget tests under AddressSanitizer, UBSan and LeakSanitizer
# (also part of `make test`).
test-asan: build
	@cmake --build $(BUILD) -j$(JOBS) --target asan_builds
	cd $(BUILD) && ctest --output-on-failure -L asan

# The fuzz targets of the stored files, FUZZ_TIME seconds each (ctest gives them 30 s).
FUZZ_TIME ?= 600
fuzz: build
	@cmake --build $(BUILD) -j$(JOBS) --target fuzz_build
	@for t in notes_file settings_file note_search; do \
	  tests/fuzz/run-fuzzer.sh $(BUILD)/fuzz/tests/fuzz/$${t}_fuzzer $(FUZZ_TIME) $$t || exit 1; \
	done

bench: build
	@cmake --build $(BUILD) -j$(JOBS) --target benchmarks
	@scripts/run-benchmarks.sh $(BUILD) $(WIN_BUILD)

# The program in $(PREFIX)/lib/pindrel with a link in $(PREFIX)/bin, its launcher, AppStream
# file and icons in $(PREFIX)/share; DESTDIR stages the tree. uninstall removes exactly
# what the last install from this build put there.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package of this build: $(BUILD)/pindrel_<version>_<arch>.deb, from the install
# tree under /usr, checked by lintian (scripts/package-deb.sh).
deb: build
	@deb=$$(scripts/package-deb.sh $(BUILD)) && lintian --fail-on error "$$deb" && echo "$$deb"

uninstall:
	@DESTDIR="$(DESTDIR)" cmake -DBUILD_DIR="$(abspath $(BUILD))" -P cmake/PindrelUninstall.cmake

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD)
