/*
 * The read-all-and-write limit: the least work that any program must do which
 * holds the whole input in memory before it writes an aligned copy about
 * twice as large. The benchmark compares kolvanta's wall time and memory with
 * this program's on the same file.
 *
 *   limit [-t THREADS] INPUT OUTPUT [FACTOR]
 *
 * What it does, exactly:
 *  1. Reads the whole of INPUT into one heap block of the file's size (the
 *     size from fstat, read with read() until it is all in).
 *  2. Counts the lines: LF bytes, plus one for a last line without LF.
 *  3. Chooses one line width W = ceil(FACTOR * input size / lines) - 2, with
 *     FACTOR 1.95 unless given, so that the output is FACTOR times the input.
 *     The benchmark passes the factor of kolvanta's own output, so that both
 *     write the same number of bytes.
 *  4. Writes OUTPUT line by line: each line's bytes without its LF (and
 *     without a CR in front of it), then blanks up to W bytes, then CR LF.
 *     A line longer than W is written whole, without blanks, so the output
 *     is never smaller than FACTOR times the input. Output goes through one
 *     1 MiB buffer, written out with write() each time it fills and at the
 *     end.
 * It looks at no value and builds no table: the separator plays no part.
 * Peak memory is the input plus the 1 MiB buffer.
 *
 * With -t THREADS above 1 the same bytes come out of THREADS threads in all:
 *  1. Every thread reads one THREADS-th of INPUT into its place in the block
 *     with pread() and counts the LF bytes in it.
 *  2. W as above.
 *  3. The input is cut at line ends into pieces of about 1 MiB. THREADS - 1
 *     threads pad one piece after another, each into a buffer of its own from
 *     a ring of 2 x THREADS; the main thread writes the buffers with write()
 *     in input order, so one writer works while the others pad.
 * Peak memory is the input plus the ring of buffers (about 2 x THREADS x
 * FACTOR MiB).
 *
 * Build: cc -O2 -pthread -o limit limit.c -lm
 */
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { OutBufferSize = 1 << 20, PieceSize = 1 << 20 };

static void Fail(const char* What, const char* Name) {
    fprintf(stderr, "limit: %s %s: %s\n", What, Name, strerror(errno));
    exit(1);
}

static void WriteAll(int Handle, const char* Bytes, size_t Count, const char* Name) {
    while (Count > 0) {
        ssize_t Written = write(Handle, Bytes, Count);
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            Fail("cannot write", Name);
        }
        Bytes += Written;
        Count -= (size_t)Written;
    }
}

static char* ReadWholeFile(const char* Name, size_t* Size) {
    int Handle = open(Name, O_RDONLY);
    struct stat Info;
    if (Handle < 0 || fstat(Handle, &Info) != 0)
        Fail("cannot open", Name);
    *Size = (size_t)Info.st_size;
    char* Bytes = malloc(*Size + 1);
    if (Bytes == NULL)
        Fail("out of memory for", Name);
    size_t Have = 0;
    while (Have < *Size) {
        ssize_t Got = read(Handle, Bytes + Have, *Size - Have);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            Fail("cannot read", Name);
        if (Got == 0)
            break;
        Have += (size_t)Got;
    }
    *Size = Have;
    close(Handle);
    return Bytes;
}

static size_t CountLines(const char* Bytes, size_t Size) {
    size_t Lines = 0;
    const char* At = Bytes;
    const char* End = Bytes + Size;
    while (At < End) {
        const char* Lf = memchr(At, '\n', (size_t)(End - At));
        ++Lines;
        if (Lf == NULL)
            break;
        At = Lf + 1;
    }
    return Lines;
}

/* Appends one padded line to Out, which has room for it. */
static char* PadLine(char* Out, const char* Line, size_t Length, size_t Width) {
    size_t Fill = Length < Width ? Width - Length : 0;
    memcpy(Out, Line, Length);
    memset(Out + Length, ' ', Fill);
    memcpy(Out + Length + Fill, "\r\n", 2);
    return Out + Length + Fill + 2;
}

static size_t LineLength(const char* At, const char* LineEnd) {
    size_t Length = (size_t)(LineEnd - At);
    if (Length > 0 && At[Length - 1] == '\r')
        --Length;
    return Length;
}

static void WriteSerial(int Out, const char* Input, size_t Size, size_t Width, const char* Name) {
    char* Buffer = malloc(OutBufferSize);
    if (Buffer == NULL)
        Fail("out of memory for", Name);
    size_t Used = 0;
    const char* At = Input;
    const char* End = Input + Size;
    while (At < End) {
        const char* Lf = memchr(At, '\n', (size_t)(End - At));
        const char* LineEnd = Lf != NULL ? Lf : End;
        size_t Length = LineLength(At, LineEnd);
        size_t Fill = Length < Width ? Width - Length : 0;
        if (Used + Length + Fill + 2 > OutBufferSize) {
            WriteAll(Out, Buffer, Used, Name);
            Used = 0;
        }
        if (Length + Fill + 2 > OutBufferSize) {
            /* A line larger than the buffer goes out on its own. */
            WriteAll(Out, At, Length, Name);
            memset(Buffer, ' ', Fill < OutBufferSize ? Fill : OutBufferSize);
            for (size_t Left = Fill; Left > 0;) {
                size_t Piece = Left < OutBufferSize ? Left : OutBufferSize;
                WriteAll(Out, Buffer, Piece, Name);
                Left -= Piece;
            }
            WriteAll(Out, "\r\n", 2, Name);
        } else {
            PadLine(Buffer + Used, At, Length, Width);
            Used += Length + Fill + 2;
        }
        At = Lf != NULL ? Lf + 1 : End;
    }
    WriteAll(Out, Buffer, Used, Name);
    free(Buffer);
}

/* --- Several threads --------------------------------------------------- */

typedef struct {
    char* Bytes;
    size_t Used;
    size_t Capacity;
    size_t Piece; /* the piece it holds, or the one it waits for */
    int Ready;    /* holds Piece, padded, not yet written */
} TSlot;

typedef struct {
    const char* Name;
    int Handle;
    char* Input;
    size_t Size;
    size_t Threads;
    size_t Width;
    size_t Pieces;
    size_t NextPiece;
    TSlot* Slots;
    size_t SlotCount;
    pthread_mutex_t Lock;
    pthread_cond_t Changed;
} TShared;

typedef struct {
    TShared* Shared;
    size_t Index;
    size_t LineFeeds;
    pthread_t Thread;
} TWorker;

static void* ReadSlice(void* Argument) {
    TWorker* Worker = Argument;
    TShared* Shared = Worker->Shared;
    size_t Begin = Shared->Size / Shared->Threads * Worker->Index;
    size_t End = Worker->Index + 1 == Shared->Threads
                     ? Shared->Size
                     : Shared->Size / Shared->Threads * (Worker->Index + 1);
    for (size_t Have = Begin; Have < End;) {
        ssize_t Got = pread(Shared->Handle, Shared->Input + Have, End - Have, (off_t)Have);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            Fail("cannot read all of", Shared->Name);
        Have += (size_t)Got;
    }
    Worker->LineFeeds = 0;
    for (const char* At = Shared->Input + Begin; At < Shared->Input + End; ++At) {
        At = memchr(At, '\n', (size_t)(Shared->Input + End - At));
        if (At == NULL)
            break;
        ++Worker->LineFeeds;
    }
    return NULL;
}

/* Where piece K begins: just after the first LF at or after K x PieceSize - 1. */
static size_t PieceStart(const TShared* Shared, size_t K) {
    size_t At = K * (size_t)PieceSize;
    if (K == 0 || At >= Shared->Size)
        return K == 0 ? 0 : Shared->Size;
    const char* Lf = memchr(Shared->Input + At - 1, '\n', Shared->Size - (At - 1));
    return Lf != NULL ? (size_t)(Lf - Shared->Input) + 1 : Shared->Size;
}

static void PadPiece(const TShared* Shared, size_t K, TSlot* Slot) {
    const char* At = Shared->Input + PieceStart(Shared, K);
    const char* End = Shared->Input + PieceStart(Shared, K + 1);
    Slot->Used = 0;
    while (At < End) {
        const char* Lf = memchr(At, '\n', (size_t)(End - At));
        const char* LineEnd = Lf != NULL ? Lf : End;
        size_t Length = LineLength(At, LineEnd);
        size_t Need = Slot->Used + (Length > Shared->Width ? Length : Shared->Width) + 2;
        if (Need > Slot->Capacity) {
            size_t Capacity = Slot->Capacity * 2 > Need ? Slot->Capacity * 2 : Need;
            char* Bytes = realloc(Slot->Bytes, Capacity);
            if (Bytes == NULL)
                Fail("out of memory for", Shared->Name);
            Slot->Bytes = Bytes;
            Slot->Capacity = Capacity;
        }
        Slot->Used =
            (size_t)(PadLine(Slot->Bytes + Slot->Used, At, Length, Shared->Width) - Slot->Bytes);
        At = Lf != NULL ? Lf + 1 : End;
    }
}

static void* PadPieces(void* Argument) {
    TShared* Shared = ((TWorker*)Argument)->Shared;
    for (;;) {
        pthread_mutex_lock(&Shared->Lock);
        if (Shared->NextPiece >= Shared->Pieces) {
            pthread_mutex_unlock(&Shared->Lock);
            return NULL;
        }
        size_t K = Shared->NextPiece++;
        TSlot* Slot = &Shared->Slots[K % Shared->SlotCount];
        while (Slot->Piece != K || Slot->Ready)
            pthread_cond_wait(&Shared->Changed, &Shared->Lock);
        pthread_mutex_unlock(&Shared->Lock);
        PadPiece(Shared, K, Slot);
        pthread_mutex_lock(&Shared->Lock);
        Slot->Ready = 1;
        pthread_cond_broadcast(&Shared->Changed);
        pthread_mutex_unlock(&Shared->Lock);
    }
}

static void StartAll(TWorker* Workers, size_t Count, void* (*Work)(void*)) {
    for (size_t I = 0; I < Count; ++I)
        if (pthread_create(&Workers[I].Thread, NULL, Work, &Workers[I]) != 0)
            Fail("cannot start a thread for", Workers[I].Shared->Name);
}

static void JoinAll(TWorker* Workers, size_t Count) {
    for (size_t I = 0; I < Count; ++I)
        pthread_join(Workers[I].Thread, NULL);
}

static void RunParallel(const char* InName, const char* OutName, double Factor, size_t Threads) {
    TShared Shared = {.Name = InName, .Threads = Threads};
    struct stat Info;
    Shared.Handle = open(InName, O_RDONLY);
    if (Shared.Handle < 0 || fstat(Shared.Handle, &Info) != 0)
        Fail("cannot open", InName);
    Shared.Size = (size_t)Info.st_size;
    Shared.Input = malloc(Shared.Size + 1);
    TWorker* Workers = calloc(Threads, sizeof(TWorker));
    if (Shared.Input == NULL || Workers == NULL)
        Fail("out of memory for", InName);
    for (size_t I = 0; I < Threads; ++I) {
        Workers[I].Shared = &Shared;
        Workers[I].Index = I;
    }
    /* The main thread reads the first slice itself: THREADS threads in all. */
    StartAll(Workers + 1, Threads - 1, ReadSlice);
    ReadSlice(&Workers[0]);
    JoinAll(Workers + 1, Threads - 1);
    close(Shared.Handle);

    size_t Lines = Shared.Size > 0 && Shared.Input[Shared.Size - 1] != '\n';
    for (size_t I = 0; I < Threads; ++I)
        Lines += Workers[I].LineFeeds;
    if (Lines > 0) {
        double PerLine = ceil(Factor * (double)Shared.Size / (double)Lines);
        Shared.Width = PerLine > 2 ? (size_t)PerLine - 2 : 0;
    }

    Shared.Pieces = (Shared.Size + PieceSize - 1) / PieceSize;
    Shared.SlotCount = 2 * Threads;
    Shared.Slots = calloc(Shared.SlotCount, sizeof(TSlot));
    if (Shared.Slots == NULL)
        Fail("out of memory for", OutName);
    for (size_t I = 0; I < Shared.SlotCount; ++I)
        Shared.Slots[I].Piece = I;
    pthread_mutex_init(&Shared.Lock, NULL);
    pthread_cond_init(&Shared.Changed, NULL);
    int Out = open(OutName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (Out < 0)
        Fail("cannot create", OutName);
    StartAll(Workers, Threads - 1, PadPieces);
    for (size_t K = 0; K < Shared.Pieces; ++K) {
        TSlot* Slot = &Shared.Slots[K % Shared.SlotCount];
        pthread_mutex_lock(&Shared.Lock);
        while (Slot->Piece != K || !Slot->Ready)
            pthread_cond_wait(&Shared.Changed, &Shared.Lock);
        pthread_mutex_unlock(&Shared.Lock);
        WriteAll(Out, Slot->Bytes, Slot->Used, OutName);
        pthread_mutex_lock(&Shared.Lock);
        Slot->Ready = 0;
        Slot->Piece = K + Shared.SlotCount;
        pthread_cond_broadcast(&Shared.Changed);
        pthread_mutex_unlock(&Shared.Lock);
    }
    JoinAll(Workers, Threads - 1);
    if (close(Out) != 0)
        Fail("cannot close", OutName);
    for (size_t I = 0; I < Shared.SlotCount; ++I)
        free(Shared.Slots[I].Bytes);
    free(Shared.Slots);
    free(Workers);
    free(Shared.Input);
}

int main(int argc, char** argv) {
    size_t Threads = 1;
    if (argc > 2 && strcmp(argv[1], "-t") == 0) {
        Threads = (size_t)strtoul(argv[2], NULL, 10);
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || argc > 4 || Threads < 1) {
        fprintf(stderr, "usage: limit [-t THREADS] INPUT OUTPUT [FACTOR]\n");
        return 2;
    }
    double Factor = argc == 4 ? atof(argv[3]) : 1.95;
    if (Threads > 1) {
        RunParallel(argv[1], argv[2], Factor, Threads);
        return 0;
    }
    size_t Size = 0;
    char* Input = ReadWholeFile(argv[1], &Size);
    size_t Lines = CountLines(Input, Size);
    size_t Width = 0;
    if (Lines > 0) {
        double PerLine = ceil(Factor * (double)Size / (double)Lines);
        Width = PerLine > 2 ? (size_t)PerLine - 2 : 0;
    }

    int Out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (Out < 0)
        Fail("cannot create", argv[2]);
    WriteSerial(Out, Input, Size, Width, argv[2]);
    if (close(Out) != 0)
        Fail("cannot close", argv[2]);
    free(Input);
    return 0;
}
