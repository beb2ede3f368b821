#pragma once
// A look at a raster file's own header before GDAL opens it, for the formats whose libraries trust
// the header's counts and lengths while they open the file: reading past the end of a file gives
// them zeros, not an error, so a claim of millions of entries in a file of a few kilobytes costs
// seconds and hundreds of megabytes before GDAL hands anything back.
#include <string>

// False when the file is an HDF5 file (netCDF-4 among them) whose superblock, at its start or behind
// a user block, the HDF5 library would refuse (see HeaderClaims.cpp), or a classic netCDF file
// (plain, 64-bit offset or 64-bit data), an
// HF2 heightfield (plain, or gzip-compressed as .hfz or .hf2.gz, whose claim must fit what its
// bytes can inflate to), a vertical datum grid or a datum shift grid (CTable2) whose header claims
// more than its bytes hold (a classic netCDF variable's data past the file's end among them), or a
// netCDF header with more entries or longer names than netCDF itself ever writes, or an HDF4 file
// whose data descriptors name bytes past its end, whose dimension records name number types it
// does not hold, or whose vdata or vgroup headers claim more than they hold or a vdata more records
// than the file holds (the HDF4 library reads, copies names and allocates records as far as they
// claim), or a TIFF claiming more samples a pixel than its bytes could list, or an ERDAS Imagine
// file whose entries claim data, or whose block tables blocks, past its end (GDAL allocates an
// entry's data and a compressed block whole), or a PNG picture whose chunks run past its end, lack
// their end, split the pixels' run or fail their CRC where libpng would, or whose pixels are more
// than its compressed bytes can hold (libpng inflates every pixel before it finds out), or whose
// stream inflates to fewer rows than it claims, or a JPEG or GIF cut short or whose segments or
// blocks run out of the file (PictureStreams.h). True for
// every other file, which is left to GDAL. Reads the headers alone, never the whole file.
// A refusal whose cause a person can act on (an HDF5 file whose structure passes a limit the look
// holds it to, a valid file among them) sets why, if given, to that reason.
bool HeaderClaimsFit(const std::string& fileName, std::string* why = nullptr);
