/*
 * The plug-in interface of Ordexa (64-bit Linux), for plug-in libraries written in C or C++.
 *
 * A plug-in is a shared library that exports, with C linkage:
 *
 *   const char* OrdexaPluginID(void);                  must return "ordexa plugin" (any case)
 *   const OrdexaPluginInfo* GetPluginInfo(void);       its description, never null
 *   void SetProgressProc(OrdexaProgressProc proc);     optional: the program's progress callback
 *   int32_t <Category>_<Function>(void* const* args, int32_t high);   one per described function
 *
 * The description lives in the plug-in's own memory and stays valid while the library is loaded;
 * the program copies it when it loads the plug-in and never writes to it. Every array comes with
 * its length beside its pointer, and every count must lie within its array's length; the program
 * refuses a description that breaks this. A null text reads as "".
 *
 * A function receives args[0] .. args[high], one pointer per described parameter, in the order of
 * its parameter list; each points to a value of the parameter's type (the table below). The program
 * checks the count and the types against the description before it calls. A function returns 0 on
 * success and another value on failure; it runs on the caller's thread.
 *
 * Structures use the natural alignment of the platform; no packing pragmas.
 */
#ifndef ORDEXA_PLUGIN_ABI_H
#define ORDEXA_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORDEXA_PLUGIN_ID "ordexa plugin"
/* The layout described here; GetPluginInfo's abiVersion must equal it. */
#define ORDEXA_PLUGIN_ABI_VERSION 1

/* Parameter types: what a parameter's value pointer (and its default-value pointer) points to. */
enum OrdexaVarType {
    ORDEXA_VT_SMALLINT = 2,   /* int16_t */
    ORDEXA_VT_INTEGER = 3,    /* int32_t */
    ORDEXA_VT_SINGLE = 4,     /* float */
    ORDEXA_VT_DOUBLE = 5,     /* double */
    ORDEXA_VT_CURRENCY = 6,   /* int64_t, the value times 10000 */
    ORDEXA_VT_DATE = 7,       /* double, days since 1899-12-30 */
    ORDEXA_VT_OLESTR = 8,     /* const char*, UTF-8, NUL-terminated */
    ORDEXA_VT_BOOLEAN = 11,   /* int16_t, non-zero is true */
    ORDEXA_VT_SHORTINT = 16,  /* int8_t */
    ORDEXA_VT_BYTE = 17,      /* uint8_t */
    ORDEXA_VT_WORD = 18,      /* uint16_t */
    ORDEXA_VT_LONGWORD = 19,  /* uint32_t */
    ORDEXA_VT_INT64 = 20,     /* int64_t */
    ORDEXA_VT_STRING = 256,   /* const char*, UTF-8, NUL-terminated */
    ORDEXA_VT_WAVE2D = 272    /* OrdexaWave2DRecord */
};

/* Function results: 0 is success; these failures have a common meaning, any other value is a failure
 * of the function's own. */
#define ORDEXA_RESULT_OK 0
#define ORDEXA_RESULT_BAD_ARGUMENTS 1
#define ORDEXA_RESULT_STOPPED 2 /* the progress callback asked to stop */

/* Parameter direction flags. */
#define ORDEXA_PRM_IN 1
#define ORDEXA_PRM_OUT 2

/* A 2-D wave: values at pdata[x + y * xLen] (x fastest), read and written in place. The axis value
 * of index i is start + i * step. pdata is null only when xLen * yLen is 0. */
typedef struct OrdexaWave2DRecord {
    int32_t xLen;
    int32_t yLen;
    double* pdata;
    double xStart;
    double xStep;
    double yStart;
    double yStep;
} OrdexaWave2DRecord;

typedef struct OrdexaPrmInfo {
    const char* name;
    const char* hint;
    uint16_t varType;         /* an OrdexaVarType */
    const void* defaultValue; /* a value of varType, or null */
    uint8_t flags;            /* ORDEXA_PRM_IN | ORDEXA_PRM_OUT */
} OrdexaPrmInfo;

typedef struct OrdexaPrmArray {
    const OrdexaPrmInfo* items;
    int32_t length;
} OrdexaPrmArray;

typedef struct OrdexaFuncInfo {
    const char* name;
    const char* hint;
    int32_t prmCount; /* 0 .. prms.length */
    OrdexaPrmArray prms;
} OrdexaFuncInfo;

typedef struct OrdexaFuncArray {
    const OrdexaFuncInfo* items;
    int32_t length;
} OrdexaFuncArray;

/* A category of functions, e.g. "Operation"; its functions are exported as ID "_" name. */
typedef struct OrdexaFuncTypeInfo {
    const char* ID;
    int32_t funcCount; /* 0 .. funcs.length */
    OrdexaFuncArray funcs;
} OrdexaFuncTypeInfo;

typedef struct OrdexaFuncTypeArray {
    const OrdexaFuncTypeInfo* items;
    int32_t length;
} OrdexaFuncTypeArray;

typedef struct OrdexaPluginInfo {
    int32_t abiVersion; /* ORDEXA_PLUGIN_ABI_VERSION */
    const char* ID;
    const char* name;
    const char* hint;
    int32_t typeCount; /* 0 .. types.length */
    OrdexaFuncTypeArray types;
} OrdexaPluginInfo;

/* The program's progress callback: fraction 0..1 done, who reports and what. A non-zero result
 * means the user asked to stop; the function should then return a failure soon. */
typedef int32_t (*OrdexaProgressProc)(double fraction, const char* source, const char* message);

typedef const char* (*OrdexaPluginIDFunc)(void);
typedef const OrdexaPluginInfo* (*OrdexaGetPluginInfoFunc)(void);
typedef void (*OrdexaSetProgressProcFunc)(OrdexaProgressProc proc);
typedef int32_t (*OrdexaPluginFunction)(void* const* args, int32_t high);

#ifdef __cplusplus
#define ORDEXA_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define ORDEXA_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
}
#endif

#endif /* ORDEXA_PLUGIN_ABI_H */
