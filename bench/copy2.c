/*
 * The two-pass copy: what any aligner that reads its input twice must do, and
 * nothing of the table. The benchmark divides kolvanta's times by this
 * program's at the same thread count.
 *
 *   copy2 [-t THREADS] (--size BYTES | --pad BLANKS) INPUT OUTPUT
 *
 * Pass 1: INPUT is cut into THREADS equal byte ranges; every thread reads its
 * range with pread() in 1 MiB blocks and counts its LF bytes with memchr().
 * One more thread meanwhile cuts the old OUTPUT to nothing with ftruncate():
 * OUTPUT is opened without O_TRUNC.
 *
 * Between the passes the output's size is known and set aside in one
 * fallocate(FALLOC_FL_KEEP_SIZE).
 *
 * Pass 2: every thread reads its range again and writes it at its final place
 * with pwrite() from a 1 MiB buffer: each line's bytes (all but its LF), then
 * blanks, then CR LF. A line that is not the last ends in LF; the last one may
 * not, and gets its blanks and CR LF all the same. Line K (from 0) gets PAD
 * blanks, one more if K < EXTRA, so a byte at input offset P with K LF bytes
 * before it goes to P + (PAD + 1) x K + min(K, EXTRA), and every thread's
 * output is one run of bytes that it alone writes.
 *
 * --size BYTES asks for an output of exactly BYTES bytes (kolvanta's output
 * size for the input): with L lines, E = BYTES - input size - (1 if the last
 * line has no LF), PAD = E / L - 1 and EXTRA = E mod L. --pad BLANKS gives PAD
 * and no EXTRA. Peak memory: 2 MiB a thread.
 *
 * Build: cc -O2 -Wall -Wextra -pthread -o copy2 copy2.c
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { BlockSize = 1 << 20, MaxThreads = 1024 };

typedef struct {
    const char* InName;
    const char* OutName;
    int In;
    int Out;
    uint64_t Size;
    uint64_t Threads;
    uint64_t Pad;
    uint64_t Extra;
} TJob;

typedef struct {
    const TJob* Job;
    uint64_t Begin;
    uint64_t End;
    uint64_t LineFeeds;   /* in the range */
    uint64_t FeedsBefore; /* in the ranges before it */
    pthread_t Thread;
} TRange;

/* The output of one range: a buffer and the file offset of its first byte. */
typedef struct {
    const TJob* Job;
    char* Bytes;
    size_t Used;
    uint64_t Offset;
} TStream;

static void Fail(const char* What, const char* Name) {
    fprintf(stderr, "copy2: %s %s: %s\n", What, Name, strerror(errno));
    exit(1);
}

static void* Allocate(size_t Size) {
    void* Bytes = malloc(Size);
    if (Bytes == NULL) {
        fprintf(stderr, "copy2: out of memory\n");
        exit(1);
    }
    return Bytes;
}

/* Reads Count bytes at Offset of the input, all of them. */
static void ReadBlock(const TJob* Job, char* Bytes, size_t Count, uint64_t Offset) {
    while (Count > 0) {
        ssize_t Got = pread(Job->In, Bytes, Count, (off_t)Offset);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0) {
            if (Got == 0)
                errno = EIO;
            Fail("cannot read all of", Job->InName);
        }
        Bytes += Got;
        Count -= (size_t)Got;
        Offset += (uint64_t)Got;
    }
}

static size_t BlockAt(const TRange* Range, uint64_t At) {
    return Range->End - At < BlockSize ? (size_t)(Range->End - At) : BlockSize;
}

static void* CountRange(void* Argument) {
    TRange* Range = Argument;
    char* Block = Allocate(BlockSize);
    Range->LineFeeds = 0;
    for (uint64_t At = Range->Begin; At < Range->End;) {
        size_t Count = BlockAt(Range, At);
        ReadBlock(Range->Job, Block, Count, At);
        for (const char *Lf = Block, *End = Block + Count;
             (Lf = memchr(Lf, '\n', (size_t)(End - Lf))) != NULL; ++Lf)
            ++Range->LineFeeds;
        At += Count;
    }
    free(Block);
    return NULL;
}

static void* CutOutput(void* Argument) {
    const TJob* Job = Argument;
    while (ftruncate(Job->Out, 0) != 0)
        if (errno != EINTR)
            Fail("cannot cut", Job->OutName);
    return NULL;
}

static void Flush(TStream* Stream) {
    const char* Bytes = Stream->Bytes;
    while (Stream->Used > 0) {
        ssize_t Put = pwrite(Stream->Job->Out, Bytes, Stream->Used, (off_t)Stream->Offset);
        if (Put < 0 && errno == EINTR)
            continue;
        if (Put <= 0)
            Fail("cannot write", Stream->Job->OutName);
        Bytes += Put;
        Stream->Used -= (size_t)Put;
        Stream->Offset += (uint64_t)Put;
    }
}

static void PutBytes(TStream* Stream, const char* Bytes, size_t Count) {
    while (Count > 0) {
        if (Stream->Used == BlockSize)
            Flush(Stream);
        size_t Room = BlockSize - Stream->Used;
        size_t Piece = Count < Room ? Count : Room;
        memcpy(Stream->Bytes + Stream->Used, Bytes, Piece);
        Stream->Used += Piece;
        Bytes += Piece;
        Count -= Piece;
    }
}

/* The end of line K: its blanks and CR LF. */
static void PutLineEnd(TStream* Stream, uint64_t K) {
    uint64_t Blanks = Stream->Job->Pad + (K < Stream->Job->Extra);
    while (Blanks > 0) {
        if (Stream->Used == BlockSize)
            Flush(Stream);
        size_t Room = BlockSize - Stream->Used;
        size_t Piece = Blanks < Room ? (size_t)Blanks : Room;
        memset(Stream->Bytes + Stream->Used, ' ', Piece);
        Stream->Used += Piece;
        Blanks -= Piece;
    }
    PutBytes(Stream, "\r\n", 2);
}

static uint64_t OutputOffset(const TJob* Job, uint64_t At, uint64_t FeedsBefore) {
    uint64_t Extra = FeedsBefore < Job->Extra ? FeedsBefore : Job->Extra;
    return At + (Job->Pad + 1) * FeedsBefore + Extra;
}

static void* WriteRange(void* Argument) {
    const TRange* Range = Argument;
    TStream Stream = {.Job = Range->Job, .Bytes = Allocate(BlockSize)};
    Stream.Offset = OutputOffset(Range->Job, Range->Begin, Range->FeedsBefore);
    char* Block = Allocate(BlockSize);
    uint64_t K = Range->FeedsBefore;
    char Last = '\n';
    for (uint64_t At = Range->Begin; At < Range->End;) {
        size_t Count = BlockAt(Range, At);
        ReadBlock(Range->Job, Block, Count, At);
        const char* End = Block + Count;
        for (const char* Line = Block; Line < End;) {
            const char* Lf = memchr(Line, '\n', (size_t)(End - Line));
            PutBytes(&Stream, Line, (size_t)((Lf != NULL ? Lf : End) - Line));
            if (Lf == NULL)
                break;
            PutLineEnd(&Stream, K++);
            Line = Lf + 1;
        }
        Last = End[-1];
        At += Count;
    }
    /* The range with the input's last byte ends a last line without LF. */
    if (Range->End == Range->Job->Size && Range->End > Range->Begin && Last != '\n')
        PutLineEnd(&Stream, K);
    Flush(&Stream);
    free(Block);
    free(Stream.Bytes);
    return NULL;
}

/* Runs Work on every range: the calling thread takes the first. */
static void RunRanges(TRange* Ranges, uint64_t Count, void* (*Work)(void*)) {
    for (uint64_t I = 1; I < Count; ++I)
        if ((errno = pthread_create(&Ranges[I].Thread, NULL, Work, &Ranges[I])) != 0)
            Fail("cannot start a thread for", Ranges[0].Job->InName);
    Work(&Ranges[0]);
    for (uint64_t I = 1; I < Count; ++I)
        pthread_join(Ranges[I].Thread, NULL);
}

static int LastLineOpen(const TJob* Job) {
    char Last = '\n';
    if (Job->Size > 0)
        ReadBlock(Job, &Last, 1, Job->Size - 1);
    return Last != '\n';
}

/* Sets Pad and Extra and gives the output's size, or fails. */
static uint64_t ChoosePad(TJob* Job, uint64_t Lines, int Open, int BySize, uint64_t Wanted) {
    if (!BySize) {
        if (Lines > 0 && Job->Pad >= (UINT64_MAX - Job->Size - (uint64_t)Open) / Lines) {
            fprintf(stderr, "copy2: --pad %llu is too large\n", (unsigned long long)Job->Pad);
            exit(2);
        }
        return Lines == 0 ? 0 : Job->Size + (Job->Pad + 1) * Lines + (uint64_t)Open;
    }
    uint64_t Least = Job->Size + Lines + (uint64_t)Open;
    if (Lines == 0 ? Wanted != 0 : Wanted < Least) {
        fprintf(stderr, "copy2: --size %llu: %llu lines of %llu bytes need %llu bytes at least\n",
                (unsigned long long)Wanted, (unsigned long long)Lines,
                (unsigned long long)Job->Size, (unsigned long long)Least);
        exit(2);
    }
    if (Lines > 0) {
        uint64_t Added = Wanted - Job->Size - (uint64_t)Open;
        Job->Pad = Added / Lines - 1;
        Job->Extra = Added % Lines;
    }
    return Wanted;
}

static void OpenFiles(TJob* Job) {
    struct stat Info;
    Job->In = open(Job->InName, O_RDONLY);
    if (Job->In < 0 || fstat(Job->In, &Info) != 0)
        Fail("cannot open", Job->InName);
    Job->Size = (uint64_t)Info.st_size;
    Job->Out = open(Job->OutName, O_WRONLY | O_CREAT, 0644);
    if (Job->Out < 0)
        Fail("cannot open", Job->OutName);
}

static void Copy(TJob* Job, int BySize, uint64_t Wanted) {
    OpenFiles(Job);
    TRange* Ranges = calloc(Job->Threads, sizeof(TRange));
    if (Ranges == NULL)
        Fail("out of memory for", Job->InName);
    for (uint64_t I = 0; I < Job->Threads; ++I) {
        Ranges[I].Job = Job;
        Ranges[I].Begin = Job->Size / Job->Threads * I;
        Ranges[I].End = I + 1 == Job->Threads ? Job->Size : Job->Size / Job->Threads * (I + 1);
    }
    pthread_t Cutter;
    if ((errno = pthread_create(&Cutter, NULL, CutOutput, Job)) != 0)
        Fail("cannot start a thread for", Job->OutName);
    RunRanges(Ranges, Job->Threads, CountRange);
    pthread_join(Cutter, NULL);

    uint64_t Feeds = 0;
    for (uint64_t I = 0; I < Job->Threads; ++I) {
        Ranges[I].FeedsBefore = Feeds;
        Feeds += Ranges[I].LineFeeds;
    }
    int Open = LastLineOpen(Job);
    uint64_t Total = ChoosePad(Job, Feeds + (uint64_t)Open, Open, BySize, Wanted);
    if (Total > 0 && fallocate(Job->Out, FALLOC_FL_KEEP_SIZE, 0, (off_t)Total) != 0 &&
        errno != EOPNOTSUPP)
        Fail("cannot set space aside for", Job->OutName);
    RunRanges(Ranges, Job->Threads, WriteRange);
    if (close(Job->Out) != 0)
        Fail("cannot close", Job->OutName);
    close(Job->In);
    free(Ranges);
}

static void Usage(FILE* To) {
    fputs("usage: copy2 [-t THREADS] (--size BYTES | --pad BLANKS) INPUT OUTPUT\n"
          "Copies INPUT to OUTPUT in two passes on THREADS threads (default 1), each line\n"
          "followed by blanks and CR LF: --pad BLANKS blanks a line, or as many as make\n"
          "the output exactly BYTES bytes (--size).\n",
          To);
}

static uint64_t ParseNumber(const char* Text, const char* Option) {
    char* End = NULL;
    errno = 0;
    unsigned long long Value = strtoull(Text, &End, 10);
    if (errno != 0 || End == Text || *End != '\0' || Text[0] == '-') {
        fprintf(stderr, "copy2: %s wants a number, not '%s'\n", Option, Text);
        exit(2);
    }
    return (uint64_t)Value;
}

int main(int argc, char** argv) {
    TJob Job = {.Threads = 1};
    int BySize = -1;
    uint64_t Wanted = 0;
    const char* Names[2];
    int NameCount = 0;
    for (int I = 1; I < argc; ++I) {
        const char* Arg = argv[I];
        if (strcmp(Arg, "-h") == 0 || strcmp(Arg, "--help") == 0) {
            Usage(stdout);
            return 0;
        }
        int Valued =
            strcmp(Arg, "-t") == 0 || strcmp(Arg, "--size") == 0 || strcmp(Arg, "--pad") == 0;
        if (Valued && I + 1 == argc) {
            fprintf(stderr, "copy2: %s wants a value\n", Arg);
            return 2;
        }
        if (strcmp(Arg, "-t") == 0) {
            Job.Threads = ParseNumber(argv[++I], Arg);
        } else if (strcmp(Arg, "--size") == 0) {
            Wanted = ParseNumber(argv[++I], Arg);
            BySize = BySize == 0 ? 2 : 1;
        } else if (strcmp(Arg, "--pad") == 0) {
            Job.Pad = ParseNumber(argv[++I], Arg);
            BySize = BySize == 1 ? 2 : 0;
        } else if (NameCount < 2) {
            Names[NameCount++] = Arg;
        } else {
            NameCount = 3;
        }
    }
    if (NameCount != 2 || BySize < 0 || BySize > 1 || Job.Threads < 1 || Job.Threads > MaxThreads) {
        Usage(stderr);
        return 2;
    }
    Job.InName = Names[0];
    Job.OutName = Names[1];
    Copy(&Job, BySize, Wanted);
    return 0;
}
