/* libqtd.so: the desktop class of table files: opens a table in the running
   Qavo over its pipe, starting Qavo unattended when nobody answers. The
   file is an absolute path in code page 850; 1 when the request was sent,
   else 0. */
#ifndef QAVO_QTD_H
#define QAVO_QTD_H
#ifdef __cplusplus
extern "C" {
#endif

int QtdOpen(const char* file);

#ifdef __cplusplus
}
#endif
#endif
