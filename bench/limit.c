/*
 * The read-all-and-write limit: the least work that any program must do which
 * holds the whole input in memory before it writes an aligned copy about
 * twice as large. The benchmark compares kolvanta's wall time and memory with
 * this program's on the same file.
 *
 *   limit INPUT OUTPUT [FACTOR]
 *
 * What it does, exactly:
 *  1. Reads the whole of INPUT into one heap block of the file's size (the
 *     size from fstat, read with read() until it is all in).
 *  2. Counts the lines: LF bytes, plus one for a last line without LF.
 *  3. Chooses one line width W = ceil(FACTOR * input size / lines) - 2, with
 *     FACTOR 1.95 unless given, so that the output is FACTOR times the input.
 *  4. Writes OUTPUT line by line: each line's bytes without its LF (and
 *     without a CR in front of it), then blanks up to W bytes, then CR LF.
 *     A line longer than W is written whole, without blanks, so the output
 *     is never smaller than FACTOR times the input. Output goes through one
 *     1 MiB buffer, written out with write() each time it fills and at the
 *     end.
 * It looks at no value and builds no table: the separator plays no part.
 * Peak memory is the input plus the 1 MiB buffer.
 *
 * Build: cc -O2 -o limit limit.c
 */
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { OutBufferSize = 1 << 20 };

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

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: limit INPUT OUTPUT [FACTOR]\n");
        return 2;
    }
    double Factor = argc == 4 ? atof(argv[3]) : 1.95;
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
    char* Buffer = malloc(OutBufferSize);
    if (Buffer == NULL)
        Fail("out of memory for", argv[2]);
    size_t Used = 0;
    const char* At = Input;
    const char* End = Input + Size;
    while (At < End) {
        const char* Lf = memchr(At, '\n', (size_t)(End - At));
        const char* LineEnd = Lf != NULL ? Lf : End;
        size_t Length = (size_t)(LineEnd - At);
        if (Length > 0 && At[Length - 1] == '\r')
            --Length;
        size_t Fill = Length < Width ? Width - Length : 0;
        if (Used + Length + Fill + 2 > OutBufferSize) {
            WriteAll(Out, Buffer, Used, argv[2]);
            Used = 0;
        }
        if (Length + Fill + 2 > OutBufferSize) {
            /* A line larger than the buffer goes out on its own. */
            WriteAll(Out, At, Length, argv[2]);
            memset(Buffer, ' ', Fill < OutBufferSize ? Fill : OutBufferSize);
            for (size_t Left = Fill; Left > 0;) {
                size_t Piece = Left < OutBufferSize ? Left : OutBufferSize;
                WriteAll(Out, Buffer, Piece, argv[2]);
                Left -= Piece;
            }
            WriteAll(Out, "\r\n", 2, argv[2]);
        } else {
            memcpy(Buffer + Used, At, Length);
            memset(Buffer + Used + Length, ' ', Fill);
            memcpy(Buffer + Used + Length + Fill, "\r\n", 2);
            Used += Length + Fill + 2;
        }
        At = Lf != NULL ? Lf + 1 : End;
    }
    WriteAll(Out, Buffer, Used, argv[2]);
    if (close(Out) != 0)
        Fail("cannot close", argv[2]);
    free(Buffer);
    free(Input);
    return 0;
}
