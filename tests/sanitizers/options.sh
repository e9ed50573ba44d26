# The sanitizers' options of the test runs (scripts/test) and of the sanitizer program
# (scripts/run --asan); sourced, it exports them. The suppressions beside it are for findings inside
# Qt, libcurl and the libraries under them only, each with its reason.
suppressions="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Full unwinding at allocations lets the leak suppressions match frames deep inside Qt.
# The new-delete size check is off: Qt WebEngine's page teardown fails it (asan.supp).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:fast_unwind_on_malloc=0:new_delete_type_mismatch=0:suppressions=$suppressions/asan.supp"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/ubsan.supp:print_suppressions=0"
# QProcess forks the threaded test process; the child starts its program at once, so ThreadSanitizer
# need not end it for forking with threads.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$suppressions/tsan.supp:print_suppressions=0"
unset suppressions
