target_sources(vth_ui PRIVATE
  widgets/CEditListCtrl.cpp
  widgets/CIconButton.cpp
  widgets/EditListDelegate.cpp
  widgets/EditListHeaderView.cpp
  widgets/GradientHeaderView.cpp
  widgets/IconArt.cpp
  widgets/SkinBitmap.cpp
  widgets/UiFonts.cpp
)
