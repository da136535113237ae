# Draws the throughput chart of bench/run.sh: MB/s of input per tool and
# thread count, one group of bars per input.
#
#   gnuplot -e "DataFile='chart.tsv'; ChartFile='throughput.png'; Run='...'" bench/chart.gp
#
# DataFile: one header line of quoted tool titles, then one line per input:
# its quoted name and the MB/s of every tool, '-' where it did not run.
set terminal pngcairo size 1400,620 font "sans,11" noenhanced
set output ChartFile
set datafile separator "\t"
set datafile missing "-"
set key outside right top vertical Left reverse samplen 1.5 spacing 1.3
set key autotitle columnheader
if (!exists("Run")) Run = ""
set title "Throughput: MB of input per second (higher is better)\n" . Run
set ylabel "MB/s"
set yrange [0:*]
set offsets 0.5, 0.5, graph 0.2, 0
set grid ytics lc rgb "#dddddd"
set border 3
set xtics nomirror scale 0
set ytics nomirror
set style fill solid 0.9 noborder

Tools = 8
Width = 0.84 / Tools
X(i) = $0 + (i - 1.5 - Tools / 2.0) * Width + Width / 2.0
array Colours[Tools] = ["#9ecae1", "#4292c6", "#08519c", "#bdbdbd", "#8c8c8c", "#525252", "#fd8d3c", "#d94801"]

plot for [i=2:Tools+1] DataFile using (X(i)):i:(Width) with boxes lc rgb Colours[i-1], \
     for [i=2:Tools+1] DataFile using (X(i)):i:(sprintf("%.0f", column(i))) \
         with labels offset 0,0.6 font "sans,8" notitle, \
     DataFile using 0:(0):xtic(1) with points ps 0 notitle
