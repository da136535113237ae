#include "convert/WorkerPool.h"

namespace kolvanta {
void ReleaseWorker(TWorker& Worker) {
    Worker.Scanner.Buffer.reset();
    Worker.Scanner.Capacity = 0;
    Worker.Scanner.Unquoted.reset();
    Worker.Scanner.Ahead.reset();
    std::string().swap(Worker.Scanner.Held);
    ReleaseFormatter(Worker.Formatter);
}
} // namespace kolvanta
