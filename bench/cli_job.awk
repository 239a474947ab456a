# A generated field file for the command-line benchmark: a raw text file in
# metres with C&R on, two control points, then setups of one station and 999
# side shots each; the last shot of a setup is the next station.
#   awk -v records=N -f bench/cli_job.awk > job.raw
BEGIN {
  printf "CO,Quarn RAW data format V2.00\r\nCO,Dist Units: Metres\r\nCO,Angle Units: Degrees\r\n"
  printf "CO,Zero azimuth: North\r\nCO,Zero VA: Zenith\r\nCO,Coord Order: NEZ\r\n"
  printf "CO,HA Raw data: Azimuth\r\nCO,Sea Level Adjustment: Off\r\nCO,Scale Adjustment: Off\r\n"
  printf "CO,Scale Factor: 1.00000000\r\nCO,C & R Adjustment: On\r\nCO,C & R Coefficient: 0.1320\r\n"
  printf "MP,S0,,10000.0000,10000.0000,100.0000,CONTROL\r\n"
  printf "MP,B0,,10100.0000,10000.0000,100.0000,CONTROL\r\n"
  count = 14; setup = 0; station = "S0"; back = "B0"
  while (count < records) {
    printf "ST,%s,,%s,,1.5400,0.00000\r\n", station, back; ++count
    for (k = 0; k < 999 && count < records; ++k) {
      name = (k == 998) ? "S" (setup + 1) : "P" setup "." k
      printf "SS,%s,1.5000,%.4f,%.5f,%.5f,08:%02d:%02d,TOPO\r\n", name, 50 + (k % 200) * 0.25,
        (k * 0.36) % 360, 89.3 + (k % 7) * 0.1, int(k / 60) % 60, k % 60
      ++count
    }
    back = station; station = "S" (setup + 1); ++setup
  }
}
