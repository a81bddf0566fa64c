// The database writers of the export job: kind 6, a new database file with
// the one table "Exported" (an SQLite file here: no writer of Access files
// exists), and kind 5, the rows of an existing SQL table (SQLite files,
// PostgreSQL servers, ODBC data sources) inserted or, keyed by a question or
// a form property, updated. Every value, the key included, goes to the
// database as a statement parameter; table and field names are quoted by
// the database layer.
#pragma once

#include <string>

#include "interchange/exp_job.h"

// ---- database file (kind 6) ----
int ExpJob_DefineMdbTable(EXP_JOB* job);
int ExpJob_WriteMdbForm(EXP_JOB* job, int form, int test);

// ---- SQL table (kind 5) ----
// The target field descriptions and the working map's field list sized to
// the target; 0, 3 (more than 2000 fields), -2 (no fields) or a read
// failure.
int ExpJob_IndexSqlTarget(EXP_JOB* job, void* window, int intoMap);
// 1 go on, 0 stop (the user said No to the unusual type combinations).
int ExpJob_SqlPreCheck(EXP_JOB* job, void* window);
int ExpJob_MatchKeys(EXP_JOB* job);
int ExpJob_WriteSql(EXP_JOB* job, int test, void* window, PROJ_HIST_ENTRY* hist);
int ExpJob_WriteSqlForm(EXP_JOB* job, int form, int test, int insert);
// The items the type check lists, joined by ", " (empty: nothing unusual).
std::string ExpJob_UnusualTypes(EXP_JOB* job);

// Puts the writers of both kinds into the table.
void ExpDb_FillWriters(EXP_WRITERS* writers);
