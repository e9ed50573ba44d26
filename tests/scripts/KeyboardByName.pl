#!/usr/bin/env perl
# Prints each place in the given folders' sources that finds a control by its object name and then
# gives it the keyboard, as "path:line: name": the control found so is one made again, or one the
# screen could hold a pointer to. A screen keeps the control it made, or lets the design system's
# landing and successor rules decide where the keyboard goes.
use strict;
use warnings;
use File::Find;

# A search by name: any first argument but none and QString().
my $byName = qr/findChild(?:ren)?<[^>]*>\(\s*(?!\)|QString\(\))[^,)\s]/;
# How the keyboard is given to a control.
sub givesTo {
    my ($line, $name) = @_;
    return $line =~ /\b\Q$name\E\s*->\s*setFocus\s*\(/
        || $line =~ /\b(?:giveKeyboardWithRing|returnKeyboardToOpener|waitForControl)\s*\(\s*\Q$name\E\b/;
}

my @found;
sub check {
    my ($path) = @_;
    open(my $in, '<', $path) or die "$path: $!";
    my @lines = <$in>;
    for my $i (0 .. $#lines) {
        my $line = $lines[$i];
        next unless $line =~ $byName;
        if ($line =~ /findChild<[^>]*>\([^;]*\)\s*->\s*setFocus\s*\(/) {
            push @found, "$path:" . ($i + 1) . ": found and given the keyboard at once";
            next;
        }
        # The name the found control is held by: assigned, or the variable of a loop over them.
        my ($name) = $line =~ /\b(\w+)\s*=\s*[^=;]*findChild/;
        ($name) = $line =~ /for\s*\([^:;]*?\b(\w+)\s*:\s*[^;]*findChildren/ unless $name;
        next unless $name;
        my $last = $i + 5 < $#lines ? $i + 5 : $#lines;
        for my $j ($i .. $last) {
            if (givesTo($lines[$j], $name)) {
                push @found, "$path:" . ($i + 1) . ": $name";
                last;
            }
        }
    }
}

find({ wanted => sub { check($File::Find::name) if /\.(?:cpp|h)$/ && -f }, no_chdir => 1 }, @ARGV);
print "$_\n" for sort @found;
