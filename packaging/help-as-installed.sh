#!/usr/bin/env bash
# Runs a built program with the given options and prints its answer as the installed program gives
# it: the build folder named as the installed one. help2man makes the manual pages from it.
# Usage: help-as-installed.sh BUILD_FOLDER INSTALLED_FOLDER PROGRAM OPTION...
set -euo pipefail
build_folder=$1 installed_folder=$2 program=$3
shift 3
answer=$("$build_folder/$program" "$@")
printf '%s\n' "${answer//"$build_folder"/"$installed_folder"}"
