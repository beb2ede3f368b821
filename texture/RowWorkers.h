#pragma once
// Spreads the rows of an image pass over the processor's cores. Every row is computed by the
// same code whichever thread runs it, so a pass gives the same pixels as a single-threaded one;
// passes that draw random numbers in order must run with parallel off.
#include <cstdint>
#include <functional>

using TRowFunction = std::function<void(int32_t row)>;
// Builds the pixels first..last - 1 of one row.
using TRowSpanFunction = std::function<void(int32_t row, int32_t first, int32_t last)>;

// Calls fn for every row of first..last - 1 and returns when all are done. With parallel off, or
// on a single core, the rows run in order on the calling thread.
void RunRows(int32_t first, int32_t last, const TRowFunction& fn, bool parallel);
// True when a pass of this many pixels is worth handing to the worker threads.
bool WorthSpreading(int64_t pixels);

class TProgress;

// Rows first..last - 1 built in bands that end where a progress report falls due. After each
// row, rowDone (when given) runs on the calling thread in row order; after every tenth row
// counted in sinceReport, the progress (when given) is told done of total. Returns false as soon
// as it answers false; the rows after that report are not built.
bool RunReportedRows(int32_t first, int32_t last, const TRowFunction& build, const TRowFunction* rowDone,
                     bool parallel, TProgress* progress, int32_t& sinceReport, int64_t& done, int64_t total);
// The same for passes whose pixels are independent of one another: each row of width pixels is
// cut into spans so that the few rows between two reports still keep every core busy.
bool RunReportedRowSpans(int32_t first, int32_t last, int32_t width, const TRowSpanFunction& build,
                         const TRowFunction* rowDone, bool parallel, TProgress* progress, int32_t& sinceReport,
                         int64_t& done, int64_t total);
