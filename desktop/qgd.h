/* libqgd.so: the desktop class of graph files. Each request goes to the
   running Qavo over its pipe in a session of its own, and Qavo is started
   unattended when nobody answers; the recalculate-before-printing flag is
   kept per file. Files are absolute paths in code page 850. The functions
   answer 1 when the request was sent (or the flag stored), else 0. */
#ifndef QAVO_QGD_H
#define QAVO_QGD_H
#ifdef __cplusplus
extern "C" {
#endif

int QgdOpen(const char* file);
/* Opens the graph hidden, recalculates it, saves it to the same file and
   closes it. */
int QgdRecalculate(const char* file);
/* Prints the graph on the queue (null or "" for the default one), after
   recalculating and saving it when the file's flag is set. */
int QgdPrint(const char* file, const char* printer);
/* The file's recalculate-before-printing flag, 0 or 1. */
int QgdQueryRecalc(const char* file);
int QgdSetRecalc(const char* file, int flag);

#ifdef __cplusplus
}
#endif
#endif
