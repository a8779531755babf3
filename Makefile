# Two commands on a fresh Debian 12 machine:
#   make play   installs what is missing, builds the game and starts it
#   make test   installs what is missing, builds everything under the sanitizers,
#               runs every test in parallel and checks formatting
# ARGS passes flags to the game: make play ARGS="--headless --frames 600"
# make install puts the game in $(PREFIX)/bin (default ~/.local/bin) and its assets in
# $(PREFIX)/share/lanefire/assets, where the installed game finds them.

JOBS   ?= $(shell nproc)
ARGS   ?=
PREFIX ?= $(HOME)/.local
# Warnings are errors in CI (CI=true) and for anyone who asks with WERROR=ON.
WERROR ?= $(if $(filter true 1,$(CI)),ON,OFF)
# ccache hashes paths relative to the checkout, so a fresh clone in another folder
# (as CI makes) reuses the objects built here from the same sources.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
# A sanitize and a release tree of the whole game are more than ccache's default 5 GB.
export CCACHE_MAXSIZE ?= 12G

.PHONY: play test deps build install bench debug format format-check clean

play: deps
	cmake --preset release -DLANEFIRE_WERROR=$(WERROR)
	cmake --build --preset release -j $(JOBS) --target lanefire
ifeq ($(strip $(ARGS)),)
	@echo 'lanefire: the splash, then the stunt bike showroom (mouse, touch, arrows + Return + Escape, or a controller): Ride this bike > a level; in a level W throttles, A/D tilt, Space is nitro, Esc pauses. Street racing opens the racer menus: Quick race or Play > Race > world > mode starts a race: Left/Right or A/D change lanes, Up/W accelerates, Down/S brakes, Space is nitro, Shift slow motion, Escape pauses; make play ARGS="--race TimeTrial --autopilot" lets the game drive'
	./build/release/app/lanefire
else
	./build/release/app/lanefire $(ARGS)
endif

test: deps
	cmake --preset sanitize -DLANEFIRE_WERROR=$(WERROR)
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)
	tools/format --check

deps:
	tools/install-deps

build: deps
	cmake --preset release -DLANEFIRE_WERROR=$(WERROR)
	cmake --build --preset release -j $(JOBS)

install: deps
	cmake --preset release -DLANEFIRE_WERROR=$(WERROR)
	cmake --build --preset release -j $(JOBS) --target lanefire
	cmake --install build/release --prefix "$(PREFIX)"

bench: build
	./build/release/bench/lanefire-bench $(ARGS)

debug: deps
	cmake --preset debug -DLANEFIRE_WERROR=$(WERROR)
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)

format:
	tools/format

format-check:
	tools/format --check

clean:
	rm -rf build
