-- What createStartUpAssets loads, relative to the image path.
startUpAssets = {
  sheet = "sheet.dat",
}
