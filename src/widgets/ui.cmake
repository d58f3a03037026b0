target_sources(vth_ui PRIVATE
  widgets/CIconButton.cpp
  widgets/IconArt.cpp
  widgets/SkinBitmap.cpp
  widgets/UiFonts.cpp
)
