// Writes the first inputs of every fuzz target with the program's own writers, so that libFuzzer
// starts from valid files of each format and no binary file needs to live in the repository:
// fuzz_seed_maker <folder> makes <folder>/<target>/<name> for each target.
#include <png.h>
#ifdef LW_SEED_GDAL
#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Insert.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "export/3dsftk/Ftk3ds.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "fuzz/FuzzSupport.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorMesh.h"
#include "objects/ObjectFile.h"
#include "objects/UserDataTemplate.h"
#include "plugins/common/BmpFile.h"
#include "plugins/common/ByteFile.h"
#include "plugins/corekit/TerragenFile.h"
#include "project/ProjectFile.h"
#include "texture/HeightMapLayer.h"
#include "texture/TexCreateSettingsList.h"
#include "texture/TexturePresets.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"
#include "tools/paint/PaintToolSettings.h"

namespace fs = std::filesystem;

namespace {

fs::path Root;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_seed_maker: %s\n", what.c_str());
  std::exit(1);
}

fs::path Seed(const std::string& target, const std::string& name) {
  fs::create_directories(Root / target);
  return Root / target / name;
}

void Check(bool ok, const std::string& what) {
  if (!ok) Fail("could not write " + what);
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Check(bool(f), path.string());
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

template <class TWrite>
std::vector<uint8_t> Record(TWrite write) {
  TSimpleByteArray buffer;
  TOMemStream out(buffer);
  write(out);
  return Bytes(buffer);
}

// A small picture with a gradient and varying alpha, so every channel carries something.
void Paint(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixelWord(x, y, MakeColour(40 * x, 60 * y, 100) | (uint32_t(30 * (x + y)) << 24));
}

void Pictures() {
  TBitmap32 b;
  Paint(b, 5, 3);
  Check(b.SaveBMP(Seed("bmp", "rgb24.bmp").string()), "bmp");
  Check(b.SaveTGA(Seed("targa", "rgb24.tga").string(), 24), "tga 24");
  Check(b.SaveTGA(Seed("targa", "rgba32.tga").string(), 32), "tga 32");
  std::vector<uint8_t> jpeg;
  Check(b.SaveJPEGToMemory(jpeg), "jpeg");
  WriteBytes(Seed("jpeg", "small.jpg"), jpeg);
  // Heightmap import takes every picture format.
  fs::copy_file(Seed("bmp", "rgb24.bmp"), Seed("heightmap_bitmap", "rgb24.bmp"), fs::copy_options::overwrite_existing);
  fs::copy_file(Seed("targa", "rgba32.tga"), Seed("heightmap_bitmap", "rgba32.tga"), fs::copy_options::overwrite_existing);
  WriteBytes(Seed("heightmap_bitmap", "small.jpg"), jpeg);

  // Binary PPM and PGM as the readers take them: a text header, then the samples.
  auto pnm = [](const char* magic, int channels) {
    std::string header = std::string(magic) + "\n# seed\n3 2\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (int i = 0; i < 3 * 2 * channels; ++i) bytes.push_back(uint8_t(i * 37));
    return bytes;
  };
  WriteBytes(Seed("pnm", "colour.ppm"), pnm("P6", 3));
  WriteBytes(Seed("pnm", "grey.pgm"), pnm("P5", 1));
}

// PNGs of every colour type the reader expands, written through libpng.
void Png(const fs::path& path, int colourType, int depth, bool interlaced) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fail("cannot create " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) Fail("libpng failed on " + path.string());
  png_init_io(png, f);
  const int w = 4, h = 3;
  png_set_IHDR(png, info, w, h, depth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    png_set_PLTE(png, info, palette, 4);
    png_byte alpha[2] = {0, 128};
    png_set_tRNS(png, info, alpha, 2, nullptr);
  }
  png_set_gAMA(png, info, 1.0 / 2.2);
  png_write_info(png, info);
  int channels = 1;
  if (colourType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (colourType == PNG_COLOR_TYPE_RGBA) channels = 4;
  if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  const size_t rowBytes = (size_t(w) * channels * depth + 7) / 8;
  std::vector<png_byte> row(rowBytes);
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  for (int p = 0; p < passes; ++p)
    for (int y = 0; y < h; ++y) {
      for (size_t i = 0; i < rowBytes; ++i) row[i] = png_byte((i * 29 + y * 71) & (depth < 8 ? 0x33 : 0xFF));
      png_write_row(png, row.data());
    }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

void Pngs() {
  Png(Seed("png", "rgb8.png"), PNG_COLOR_TYPE_RGB, 8, false);
  Png(Seed("png", "rgba8-interlaced.png"), PNG_COLOR_TYPE_RGBA, 8, true);
  Png(Seed("png", "grey16.png"), PNG_COLOR_TYPE_GRAY, 16, false);
  Png(Seed("png", "grey2.png"), PNG_COLOR_TYPE_GRAY, 2, false);
  Png(Seed("png", "greyalpha8.png"), PNG_COLOR_TYPE_GRAY_ALPHA, 8, false);
  Png(Seed("png", "palette4.png"), PNG_COLOR_TYPE_PALETTE, 4, false);
  fs::copy_file(Seed("png", "rgb8.png"), Seed("heightmap_bitmap", "rgb8.png"), fs::copy_options::overwrite_existing);
}

void Heightmaps() {
  TTerrainHeightMap map(8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) map.SetValue(x, y, 100 * x - 40 * y);
  map.RecalcMinMax();
  const fs::path raw = Seed("heightmap_raw", "body.tmp");
  Check(map.SaveRaw(raw.string()), "raw heightmap");
  // The raw target's first three bytes are the dialog's size (8) and element type (int16).
  std::vector<uint8_t> framed = {8, 0, uint8_t(etInt16)};
  const std::vector<uint8_t> body = ReadBytes(raw);
  framed.insert(framed.end(), body.begin(), body.end());
  fs::remove(raw);
  WriteBytes(Seed("heightmap_raw", "int16-8.bin"), framed);
  Check(map.SaveBitmapFile(Seed("heightmap_bitmap", "grey.bmp").string()), "bitmap heightmap");
  WriteBytes(Seed("heightmap_record", "map8.bin"), Record([&](TOStreamBase& s) { map.Write(s); }));
}

// Every object and insert kind the object tests build, with a billboard and a tree beside them.
void FillWorld(lwfuzz::TFuzzWorld& world) {
  FillEveryKind(world);
  world.CreateObject(3)->SetName("Board");
  world.CreateObject(4)->SetName("Oak");
}

void Objects() {
  lwfuzz::TFuzzWorld world;
  FillWorld(world);
  Check(SaveObjectFile(Seed("object_file", "world.kof").c_str(), world), "object file");
  WriteBytes(Seed("world_objects", "world.bin"), Record([&](TOStreamBase& s) { world.SaveObjects(s); }));

  // Each mesh record behind the byte that picks its kind; 0 is the material list.
  std::vector<uint8_t> materials = {0};
  const auto list = Record([&](TOStreamBase& s) { world.GetMaterials().Write(s, TMaterialList::AllMaterials); });
  materials.insert(materials.end(), list.begin(), list.end());
  WriteBytes(Seed("meshes", "materials.bin"), materials);
  const struct {
    const char* name;
    int32_t type;
  } kinds[] = {{"Plain", MeshTypeMesh}, {"Walker", MeshTypeAnimated}, {"Board", 3}, {"Oak", 4},
               {"Rock", MeshTypeKorMesh}, {"Flag", MeshTypeKorMarker}};
  for (const auto& [name, type] : kinds) {
    TWorldObject* object = world.FindObject(1, TSimpleString(name), nullptr);
    if (!object) Fail(std::string("no object ") + name);
    std::vector<uint8_t> bytes = {uint8_t(type)};
    const auto record = Record([&](TOStreamBase& s) { object->Write(s); });
    bytes.insert(bytes.end(), record.begin(), record.end());
    WriteBytes(Seed("meshes", std::string(name) + ".bin"), bytes);
  }

  TUserDataTemplateList templates;
  auto boulders = std::make_unique<TUserDataTemplate>();
  boulders->Name = "Boulders";
  boulders->Description = "big rocks";
  boulders->Add(std::make_unique<TUserString>("weight", "heavy"));
  templates.AddSorted(boulders.release());
  Check(templates.SaveToFile(Seed("templates", "templates.kdt").c_str()), "templates");
  WriteBytes(Seed("templates", "body.bin"), Record([&](TOStreamBase& s) { templates.Write(s); }));
}

void Textures() {
  TTextureLayerList layers;
  auto grass = std::make_unique<TTextureLayer>();
  grass->Name = "Grass";
  TBitmap32 picture;
  Paint(picture, 4, 4);
  grass->SetTexture(picture);
  auto rock = std::make_unique<TTextureLayer>();
  rock->Name = "Rock";
  rock->AltitudeMin = 0.5f;
  rock->StoreAsJPEG = true;
  rock->SetTexture(picture);
  auto moss = std::make_unique<TTextureLayer>();
  moss->Name = "Moss";
  moss->SolidColour = true;
  rock->AddChild(moss.release());
  layers.Add(grass.release());
  layers.Add(rock.release());
  Check(layers.SaveToFile(TSimpleString(Seed("texture_settings", "layers.kts").c_str())), "texture settings");
  WriteBytes(Seed("texture_settings", "body.bin"), Record([&](TOStreamBase& s) { layers.Write(s); }));

  TTexCreateSettingsList presets;
  presets.Current.Name = "Hills";
  presets.StoreCurrentAs(TSimpleString("Hills"));
  presets.StoreCurrentAs(TSimpleString("Dunes"));
  Check(presets.SaveToFile(TSimpleString(Seed("presets", "presets.tsf").c_str())), "presets");
  WriteBytes(Seed("presets", "body.bin"), Record([&](TOStreamBase& s) { presets.Write(s); }));

  // Two categories, one holding a preset with an embedded picture, a JPEG one and a child layer.
  TTexturePresetsList categories;
  auto landscapes = std::make_unique<TTexturePresetCategory>();
  landscapes->Name = "Landscapes";
  landscapes->Description = "Lit";
  auto preset = std::make_unique<THeightMapLayer>();
  preset->Name = "Grassland";
  preset->Lighting = true;
  preset->TextureLayers.Assign(layers);
  landscapes->Add(preset.release());
  categories.Add(landscapes.release());
  categories.Add(new TTexturePresetCategory());
  Check(categories.SaveToFile(TSimpleString(Seed("texture_presets", "presets.kpt").c_str())), "texture presets");
  WriteBytes(Seed("texture_presets", "body.bin"), Record([&](TOStreamBase& s) { categories.Write(s); }));
}

void Project() {
  THeightMapEditorSettings r;
  TTerrainHeightMap map(8);
  for (int32_t i = 0; i < 8; ++i) map.SetValue(i, 7 - i, 100 * i - 200);
  map.RecalcMinMax();
  TBitmap32 texture(true);
  Paint(texture, 8, 4);
  TNamedSavedPoints points;
  lwfuzz::TFuzzWorld world;
  FillWorld(world);
  r.HeightMap = &map;
  r.Texture = &texture;
  r.PointGroups = &points;
  r.World = &world;

  auto main = std::make_unique<THeightMapLayer>();
  main->Name = "Main Heightmap";
  TTileHeightMap mask(4);
  mask.SetValue(1, 2, 300);
  main->SetMask(mask);
  r.Layers.Add(main.release());
  auto painted = std::make_unique<THeightMapLayer>();
  painted->Name = "Painted";
  painted->GetOrCreatePaintBitmap(4, 4)->SetPixelWord(2, 3, MakeColour(200, 10, 10));
  r.Layers.Add(painted.release());
  auto road = std::make_unique<THMPointGroupList>(8, 8);
  road->Name = "Road";
  auto group = std::make_unique<TPointGroup>();
  for (float p : {1.0f, 2.5f, 6.0f}) group->Add(new TVector2d{p, p});
  road->Add(group.release());
  points.Add(road.release());
  r.Viewports.Items(0)->Valid = true;

  Check(SaveProjectFile(r, Seed("project", "sample.kpj").c_str()), "project");
  WriteBytes(Seed("project", "body.bin"), Record([&](TOStreamBase& s) { WriteProjectBody(r, s); }));
}

void Toolkit() {
  database3ds* db = nullptr;
  InitDatabase3ds(db);
  CreateMeshDatabase3ds(db, MeshFile3ds);
  material3ds m;
  m.name = "Grass";
  m.diffuse = {0.2f, 0.5f, 0.1f};
  m.texture.name = "grass.bmp";
  m.texture.percent = 1;
  PutMaterial3ds(db, &m);
  mesh3ds* mesh = nullptr;
  InitMeshObject3ds(mesh, 4, 2, InitTextArray3ds);
  mesh->name = "hill";
  for (int i = 0; i < 4; ++i) {
    mesh->vertexarray[i] = {float(i), float(i * i), 1};
    mesh->textarray[i] = {float(i) / 4, 0.5f};
  }
  for (int t = 0; t < 2; ++t) mesh->facearray[t] = {0, uint16_t(t + 1), uint16_t(t + 2), 7};
  mesh->nmats = 1;
  mesh->matarray = {{m.name, 2, {0, 1}}};
  mesh->locmatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  PutMeshObject3ds(db, mesh);
  ReleaseMeshObject3ds(mesh);
  const fs::path path = Seed("3ds", "scene.3ds");
  file3ds* f = OpenFile3ds(path.c_str(), "w");
  if (!f) Fail("cannot create " + path.string());
  PutDatabase3ds(f, db);
  Check(!ErrorPending3ds(), "3ds");
  ReleaseDatabase3ds(db);
  CloseAllFiles3ds();
}

void Modules() {
  TTerragenFile ter;
  ter.Nx = 4;
  ter.Ny = 3;
  ter.HasScale = true;
  ter.HeightScale = 200;
  ter.BaseHeight = 10;
  for (int i = 0; i < 12; ++i) ter.Elevations.push_back(int16_t(i * 100 - 500));
  WriteBytes(Seed("terragen", "small.ter"), EncodeTerragen(ter));

  lwplugin::TBmpImage grey = lwplugin::MakeBmp(5, 3, 8);
  lwplugin::TBmpImage colour = lwplugin::MakeBmp(3, 2, 24);
  for (size_t i = 0; i < grey.Pixels.size(); ++i) grey.Pixels[i] = uint8_t(i * 17);
  for (size_t i = 0; i < colour.Pixels.size(); ++i) colour.Pixels[i] = uint8_t(i * 13);
  WriteBytes(Seed("module_bitmap", "grey8.bmp"), lwplugin::EncodeBmp(grey));
  WriteBytes(Seed("module_bitmap", "colour24.bmp"), lwplugin::EncodeBmp(colour));

  // A DarkBASIC matrix of 4 x 3 samples, laid out as the quillgrid export writes it.
  lwplugin::TByteWriter dbm;
  dbm.I32(3);
  dbm.I32(2);
  dbm.F32(10);
  dbm.F32(10);
  for (int i = 0; i < 12; ++i) dbm.F32(float(i * 25 - 100));
  WriteBytes(Seed("darkbasic", "small.dbm"), dbm.Bytes());

  // Rasters GDAL reads by their content: an ASCII grid with a no-data value, and the pictures our
  // own writers made above.
  const std::string grid = "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 30\nNODATA_value -9999\n"
                           "1 2 3 4\n5 -9999 7 8\n9 10 11 12\n";
  auto gis = [](const std::string& name, const std::string& extension, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), uint8_t(lwfuzz::GisExtensionByte(extension)));
    WriteBytes(Seed("gis", name), bytes);
  };
  gis("small.asc", ".asc", std::vector<uint8_t>(grid.begin(), grid.end()));
  gis("grey8.bmp", ".bmp", lwplugin::EncodeBmp(grey));
  gis("grey16.png", ".png", ReadBytes(Seed("png", "grey16.png")));
  // The 50 bytes of a damaged file that GDAL's NDF driver, probing it, crashed on.
  const std::string ndf = "NDF_REVISION=2";
  std::vector<uint8_t> damaged(ndf.begin(), ndf.end());
  for (uint8_t b : {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 3, 0x6c, 0x61, 0xff, 0xff, 0xff, 0, 0x0a, 0xff, 0,
                    0, 0x10, 0, 0, 0, 3, 0x6c, 0x61, 0xff, 0xff, 0xff, 0xff, 0})
    damaged.push_back(b);
  gis("ndf-damaged.nc", ".nc", damaged);
}

#ifdef LW_SEED_GDAL
// A GIS seed: a small raster that GDAL's own driver writes (4 x 3 values of a slope, placed in UTM
// zone 10 in cells of 30 m, with a band scale and offset), packed with every side-car file the
// driver wrote beside it (.aux.xml, world file, header, projection) as the GIS target reads them.
// Drivers that need what this raster lacks are skipped unless the seed is required.
void GisSeed(const std::string& name, const char* driverName, const std::string& extension, GDALDataType type,
             std::vector<std::string> options, bool required, double scale = 2, double offset = 5) {
  const fs::path folder = Root / "gis-writing";
  fs::create_directories(folder);
  const std::string file = (folder / ("seed" + extension)).string();
  GDALDriverH driver = GDALGetDriverByName(driverName);
  GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", 4, 3, 1, type, nullptr);
  double transform[6] = {500000, 30, 0, 4000090, 0, -30};
  GDALSetGeoTransform(mem, transform);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 32610);
  GDALSetSpatialRef(mem, srs);
  OSRDestroySpatialReference(srs);
  GDALRasterBandH band = GDALGetRasterBand(mem, 1);
  GDALSetRasterScale(band, scale);
  GDALSetRasterOffset(band, offset);
  double values[12];
  for (int i = 0; i < 12; ++i) values[i] = i * 7 + 20;
  CPLErr written = GDALRasterIO(band, GF_Write, 0, 0, 4, 3, values, 4, 3, GDT_Float64, 0, 0);
  std::vector<char*> opts;
  for (std::string& o : options) opts.push_back(o.data());
  opts.push_back(nullptr);
  GDALDatasetH copy = driver && written == CE_None ? GDALCreateCopy(driver, file.c_str(), mem, FALSE, opts.data(), nullptr, nullptr) : nullptr;
  GDALClose(mem);
  std::vector<std::string> files;
  if (copy) {
    GDALClose(copy);
    if (GDALDatasetH back = GDALOpen(file.c_str(), GA_ReadOnly)) {
      char** list = GDALGetFileList(back);
      for (char** f = list; f && *f; ++f) files.push_back(*f);
      CSLDestroy(list);
      GDALClose(back);
    }
  }
  if (files.empty() || files[0] != file) {
    if (required) Fail("GDAL could not write the " + std::string(driverName) + " seed");
    std::fprintf(stderr, "fuzz_seed_maker: no %s seed: GDAL could not write or read it here\n", driverName);
    fs::remove_all(folder);
    return;
  }
  std::vector<uint8_t> input = ReadBytes(file);
  input.insert(input.begin(), uint8_t(lwfuzz::GisExtensionByte(extension)));
  const std::string mark = lwfuzz::kSideCarMark;
  auto add = [&](const std::string& header, const std::vector<uint8_t>& bytes) {
    const std::string line = mark + header + "\n";
    input.insert(input.end(), line.begin(), line.end());
    input.insert(input.end(), bytes.begin(), bytes.end());
  };
  const std::string stem = (folder / "seed").string();
  for (size_t i = 1; i < files.size(); ++i) {
    const std::string& f = files[i];
    if (f.rfind(file, 0) == 0) add("+" + f.substr(file.size()), ReadBytes(f));
    else if (f == stem) add("-", ReadBytes(f));
    else if (f.rfind(stem, 0) == 0) add(f.substr(stem.size()), ReadBytes(f));
  }
  WriteBytes(Seed("gis", name), input);
  fs::remove_all(folder);
}

// A seed packed by hand: a raster's bytes and side-cars written as text here.
void GisPacked(const std::string& name, const std::string& extension, const std::string& raster,
               const std::vector<std::pair<std::string, std::string>>& sideCars) {
  std::string input = lwfuzz::GisExtensionByte(extension) + raster;
  for (const auto& [header, bytes] : sideCars) input += lwfuzz::kSideCarMark + header + "\n" + bytes;
  WriteBytes(Seed("gis", name), std::vector<uint8_t>(input.begin(), input.end()));
}

// Every format the GIS import offers (USGS DEM, BT, JPEG) and the others GDAL writes here, among
// them GeoTIFF with scale and offset, an ASCII grid whose scale and offset lie in an .aux.xml, and
// pictures placed by world files.
void GisSeeds() {
  GDALAllRegister();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  GisSeed("scaled.tif", "GTiff", ".tif", GDT_Int16, {}, true);
  GisSeed("tiled-deflate.tif", "GTiff", ".tif", GDT_Float32, {"TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16", "COMPRESS=DEFLATE", "PREDICTOR=2"}, true);
  GisSeed("worldfile.tif", "GTiff", ".tif", GDT_Byte, {"PROFILE=BASELINE", "TFW=YES"}, true, 1, 0);
  GisSeed("grid.asc", "AAIGrid", ".asc", GDT_Int32, {}, true);
  GisSeed("utm.dem", "USGSDEM", ".dem", GDT_Int16, {}, true, 1, 0);
  GisSeed("terrain.bt", "BT", ".bt", GDT_Int16, {}, true);
  GisSeed("terrain-float.bt", "BT", ".bt", GDT_Float32, {}, true);
  GisSeed("picture.jpg", "JPEG", ".jpg", GDT_Byte, {"WORLDFILE=YES"}, true, 1, 0);
  GisSeed("picture.png", "PNG", ".png", GDT_UInt16, {"WORLDFILE=YES"}, true, 1, 0);
  GisSeed("picture.bmp", "BMP", ".bmp", GDT_Byte, {"WORLDFILE=YES"}, false, 1, 0);
  GisSeed("picture.pgm", "PNM", ".pgm", GDT_Byte, {}, false);
  GisSeed("picture.gif", "GIF", ".gif", GDT_Byte, {"WORLDFILE=YES"}, false, 1, 0);
  GisSeed("envi.img", "ENVI", ".img", GDT_Int16, {}, false);
  GisSeed("ehdr.bil", "EHdr", ".bil", GDT_Int16, {}, false);
  GisSeed("ehdr.flt", "EHdr", ".flt", GDT_Float32, {}, false);
  GisSeed("surfer7.grd", "GS7BG", ".grd", GDT_Float64, {}, false);
  GisSeed("surfer-ascii.grd", "GSAG", ".grd", GDT_Float32, {}, false);
  GisSeed("surfer6.grd", "GSBG", ".grd", GDT_Float32, {}, false);
  GisSeed("points.xyz", "XYZ", ".xyz", GDT_Int16, {}, false);
  GisSeed("terragen.ter", "Terragen", ".ter", GDT_Float32, {}, false);
  GisSeed("leveller.ter", "Leveller", ".ter", GDT_Float32, {}, false);
  GisSeed("erdas.img", "HFA", ".img", GDT_Int16, {}, false);
  GisSeed("saga.sdat", "SAGA", ".sdat", GDT_Float32, {}, false);
  GisSeed("ermapper.ers", "ERS", ".ers", GDT_Int16, {}, false);
  GisSeed("idrisi.rst", "RST", ".rst", GDT_Int16, {}, false);
  GisSeed("kro.kro", "KRO", ".kro", GDT_UInt16, {}, false);
  GisSeed("hf2.hf2", "HF2", ".hf2", GDT_Float32, {}, false);
  GisSeed("sigdem.sigdem", "SIGDEM", ".sigdem", GDT_Float64, {}, false);
  GisSeed("zmap.dat", "ZMap", ".dat", GDT_Float64, {}, false);
  GisSeed("netcdf.nc", "netCDF", ".nc", GDT_Int16, {}, false);
  GisSeed("pcraster.map", "PCRaster", ".map", GDT_Float32, {}, false);
  GisSeed("rmf.rsw", "RMF", ".rsw", GDT_Int16, {}, false);
  GisSeed("mff.hdr", "MFF", ".hdr", GDT_Int16, {}, false);
  GisSeed("rraster.grd", "RRASTER", ".grd", GDT_Int16, {}, false);
  GisSeed("gtx.gtx", "GTX", ".gtx", GDT_Float32, {}, false);
  GisSeed("netcdf4.nc", "netCDF", ".nc", GDT_Int16, {"FORMAT=NC4"}, false);
  GisSeed("hdf4.hdf", "HDF4Image", ".hdf", GDT_Int16, {}, false);
  GisSeed("northwood.grd", "NWT_GRD", ".grd", GDT_Float32, {}, false);
  GisSeed("byn.byn", "BYN", ".byn", GDT_Int16, {}, false);
  GisSeed("dted.dt0", "DTED", ".dt0", GDT_Int16, {}, false);
  CPLPopErrorHandler();
  // The offered formats GDAL does not write, by hand: a GRASS ASCII grid, a geoid grid (ISG) and
  // a datum shift grid (CTable2: two floats a cell after a 160-byte header).
  GisPacked("grass.asc", ".asc",
            "north: 4000090\nsouth: 4000000\neast: 500120\nwest: 500000\nrows: 3\ncols: 4\n"
            "1 2 3 4\n5 6 7 8\n9 10 11 12\n",
            {});
  GisPacked("geoid.isg", ".isg",
            "begin_of_head ================================================\nmodel name     : seed\n"
            "lat min        =   40.000000\nlat max        =   40.030000\nlon min        = -123.000000\n"
            "lon max        = -122.960000\ndelta lat      =    0.010000\ndelta lon      =    0.010000\n"
            "nrows          =          3\nncols          =          4\nnodata         = -9999.0000\n"
            "ISG format     =        1.01\nend_of_head ==================================================\n"
            "  1.0 2.0 3.0 4.0\n  5.0 6.0 -9999.0000 8.0\n  9.0 10.0 11.0 12.0\n",
            {});
  std::string shift(160, '\0');
  shift.replace(0, 9, "CTABLE V2");
  const double cell[4] = {-2.1, 0.7, 0.0001, 0.0001};
  const int32_t size[2] = {4, 3};
  shift.replace(96, sizeof cell, reinterpret_cast<const char*>(cell), sizeof cell);
  shift.replace(128, sizeof size, reinterpret_cast<const char*>(size), sizeof size);
  for (int i = 0; i < 24; ++i) {
    const float v = float(i) * 1e-6f;
    shift.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  GisPacked("shift.ct2", ".ct2", shift, {});
  // The scale and offset of an ASCII grid come from the .aux.xml beside it.
  const std::string grid = "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 30\n1 2 3\n4 5 6\n";
  GisPacked("grid-aux.asc", ".asc", grid,
            {{"+.aux.xml", "<PAMDataset><PAMRasterBand band=\"1\"><Offset>-3.5</Offset><Scale>0.25</Scale>"
                           "<NoDataValue>5</NoDataValue></PAMRasterBand></PAMDataset>"}});
  // A picture placed by a world file alone.
  GisPacked("placed.pgm", ".pgm", std::string("P5\n4 1\n255\n") + "\x01\x02\x03\x04", {{".wld", "30\n0\n0\n-30\n500000\n4000000\n"}});
}
#endif

// The paint settings file: a brush group with a brush, a texture group with a texture (each with
// a small picture) and an empty group of each kind.
void PaintSettings() {
  TPaintToolSettings settings;
  auto* brush = new TPaintBrushBitmap;
  brush->Name = "Round";
  brush->SetImage(std::make_unique<TBitmap32>());
  Paint(*brush->Image, 4, 4);
  settings.FirstBrushGroup()->Add(brush);
  settings.BrushGroups.Add(new TPaintBrushBitmapList);
  auto* texture = new TPaintTexture;
  texture->Name = "Grass";
  texture->SetImage(std::make_unique<TBitmap32>());
  Paint(*texture->Image, 3, 2);
  settings.FirstTextureGroup()->Add(texture);
  settings.TextureGroups.Add(new TPaintTextureList);
  Check(settings.SaveToFile(Seed("paint_settings", "paintSettings.kbs").string().c_str()), "paint settings");
  WriteBytes(Seed("paint_settings", "body.bin"), Record([&](TOStreamBase& s) { settings.Write(s); }));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: fuzz_seed_maker <folder>");
  Root = argv[1];
  fs::create_directories(Root);
  Pictures();
  Pngs();
  Heightmaps();
  Objects();
  Textures();
  Project();
  Toolkit();
  Modules();
#ifdef LW_SEED_GDAL
  GisSeeds();
#endif
  PaintSettings();
  return 0;
}
