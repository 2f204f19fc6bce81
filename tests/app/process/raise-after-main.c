/* Preloaded into the program by ended-by-signals.sh: once main() has
 * returned, while the process exits (the libraries' own clean-ups), it sends
 * the process the signal KAV_RAISE_AFTER_MAIN names (15 for SIGTERM), as a
 * second Ctrl+C or a logout that comes while the program ends would. A
 * program that passes it over still exits with its own code. */
#include <signal.h>
#include <stdlib.h>

__attribute__((destructor)) static void raiseAfterMain(void)
{
    const char *number = getenv("KAV_RAISE_AFTER_MAIN");
    if (number && *number)
        raise(atoi(number));
}
