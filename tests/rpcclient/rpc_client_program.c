/* A C program linked with libqavorpc.so.
 *   rpc_client_program drive        against a running program: a session,
 *                                   a table, cells written and read back
 *   rpc_client_program record       against a recording stand-in server
 *   rpc_client_program none         with no program: no session at once
 *   rpc_client_program bench N K    N clients at once, K QT_READCELL round
 *                                   trips each, every answer checked
 * Prints one line per check; the exit status is the number of failed checks. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "rpcclient/qavorpc.h"

static int failures = 0;

static void check(int ok, const char* what) {
    printf("%s %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

static double seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static PipeClientSession* beginWithRetries(void);

static int drive(void) {
    PipeClientSession* s = beginWithRetries();
    check(s != NULL, "a session begins");
    if (!s) return failures;
    int32_t w = QT_OPEN(s, 1, "", 0);
    check(w > 0, "a new table opens");
    char buffer[QRPC_CELL_BUFFER];
    memset(buffer, 'x', sizeof buffer);
    check(QT_READCELL(s, w, 5, 5, buffer) == 0 && buffer[0] == '\0', "an empty cell reads as 0 and no text");
    check(QT_WRITECELL(s, w, 1, 1, "a/nb") == 0, "a cell is written");
    check(QT_READCELL(s, w, 1, 1, buffer) == 0 && strcmp(buffer, "a\nb") == 0, "it reads back as two lines");
    /* A text longer than the buffer: its bytes are all read, the next
     * request is answered normally. */
    char longText[600];
    memset(longText, 'L', sizeof longText - 1);
    longText[sizeof longText - 1] = '\0';
    check(QT_WRITECELL(s, w, 2, 1, longText) == 0, "a long cell is written");
    check(QT_READCELL(s, w, 2, 1, buffer) == 0 && strlen(buffer) == QRPC_CELL_BUFFER - 1, "it is cut to the buffer");
    check(QT_NUMOFLINES(s, w, 0) == 3, "the next request is served");
    check(QT_GETCOLTYPE(s, w + 1000, 1) == -5, "a window that is not the session's gives -5");
    QS_ENDSESSION(s, 0);
    return failures;
}

/* The stand-in server records every byte and answers as the test tells it. */
static int record(void) {
    PipeClientSession* s = QS_BEGINSESSION();
    check(s != NULL, "a session begins with the stand-in");
    if (!s) return failures;
    QG_SIZEOBJTO(s, 1, 2, 3, "A", "B");
    double points[6] = {1, 2, 3, 4, 5, 6};
    QG_POLYGON(s, 1, 3, points);
    char name[QRPC_NAME_BUFFER];
    check(QG_POLLOBJ(s, name) == -2, "a poll answered -2 returns -2");
    check(QT_CLOSE(s, 1) == 0, "the next request follows at once");
    check(QT_CLOSE(s, 1) == QRPC_PIPE_FAILED, "a call whose reply never comes returns its own code");
    QS_ENDSESSION(s, 0);
    return failures;
}

static int none(void) {
    double start = seconds();
    PipeClientSession* s = QS_BEGINSESSION();
    check(s == NULL, "no program, no session");
    check(seconds() - start < 2.0, "at once");
    return failures;
}

struct BenchClient {
    int requests;
    int wrong;
};

/* Clients never wait for a busy pipe: a session that meets no free instance
 * is asked for again. */
static PipeClientSession* beginWithRetries(void) {
    double deadline = seconds() + 20.0;
    PipeClientSession* s = QS_BEGINSESSION();
    while (!s && seconds() < deadline) {
        struct timespec pause = {0, 2000000};
        nanosleep(&pause, NULL);
        s = QS_BEGINSESSION();
    }
    return s;
}

static void* benchClient(void* argument) {
    struct BenchClient* b = argument;
    PipeClientSession* s = beginWithRetries();
    if (!s) {
        b->wrong = b->requests;
        return NULL;
    }
    int32_t w = QT_OPEN(s, 1, "", 0);
    char expected[32];
    snprintf(expected, sizeof expected, "cell %d", (int)w);
    if (QT_WRITECELL(s, w, 1, 1, expected) != 0) b->wrong++;
    char buffer[QRPC_CELL_BUFFER];
    for (int i = 0; i < b->requests; ++i)
        if (QT_READCELL(s, w, 1, 1, buffer) != 0 || strcmp(buffer, expected) != 0) b->wrong++;
    QT_CLOSE(s, w);
    QS_ENDSESSION(s, 0);
    return NULL;
}

static int bench(int clients, int requests) {
    pthread_t threads[256];
    struct BenchClient state[256];
    if (clients < 1 || clients > 256) return 100;
    PipeClientSession* keeper = beginWithRetries(); /* the program stays while clients come and go */
    double start = seconds();
    for (int i = 0; i < clients; ++i) {
        state[i].requests = requests;
        state[i].wrong = 0;
        pthread_create(&threads[i], NULL, benchClient, &state[i]);
    }
    int wrong = 0;
    for (int i = 0; i < clients; ++i) {
        pthread_join(threads[i], NULL);
        wrong += state[i].wrong;
    }
    double elapsed = seconds() - start;
    printf("%d client(s): %.0f round trips per second (%d answers wrong)\n", clients,
           (double)clients * requests / elapsed, wrong);
    if (keeper) QS_ENDSESSION(keeper, 0);
    check(wrong == 0, "every answer of the benchmark is right");
    return failures;
}

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    if (strcmp(argv[1], "drive") == 0) return drive();
    if (strcmp(argv[1], "record") == 0) return record();
    if (strcmp(argv[1], "none") == 0) return none();
    if (strcmp(argv[1], "bench") == 0 && argc >= 4) return bench(atoi(argv[2]), atoi(argv[3]));
    return 100;
}
