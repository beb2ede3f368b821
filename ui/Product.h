#pragma once
// The program's identity: its name (application title, window captions, help file, settings key,
// file-dialog filters), its version text and the extensions of its own files.
inline constexpr char ProductName[] = "Korvalen3d";
inline constexpr char ProductVersionText[] = "1.0";
inline constexpr char ProjectFileExtension[] = "kpj";
inline constexpr char TextureSettingsExtension[] = "kts";
inline constexpr char ObjectFileExtension[] = "kof";
