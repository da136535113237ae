/*
 * Releases a worker's scanner, then its formatter, and leaves its other members untouched.
 */
#include "convert/WorkerPool.h"

namespace kolvanta {
void ReleaseWorker(TWorker& Worker) {
    ReleaseScanner(Worker.Scanner);
    ReleaseFormatter(Worker.Formatter);
}
} // namespace kolvanta
