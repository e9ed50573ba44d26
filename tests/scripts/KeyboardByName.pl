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
    my $text = do { local $/; <$in> };
    # Statement by statement, whatever lines a call is split over.
    my @statements;
    while ($text =~ /([^;]*;?)/g) {
        my $statement = $1;
        last if $statement eq '';
        push @statements, [$statement, $-[1]];
    }
    for my $i (0 .. $#statements) {
        my ($statement, $at) = @{$statements[$i]};
        next unless $statement =~ $byName;
        my $line = 1 + (substr($text, 0, $at + $-[0]) =~ tr/\n//);
        if ($statement =~ /findChild<[^>]*>\([^;]*\)\s*->\s*setFocus\s*\(/
            || $statement =~ /\b(?:giveKeyboardWithRing|returnKeyboardToOpener|waitForControl)\s*\([^;]*findChild/) {
            push @found, "$path:$line: found and given the keyboard at once";
            next;
        }
        # The name the found control is held by: assigned, or the variable of a loop over them.
        my ($name) = $statement =~ /\b(\w+)\s*=\s*[^=;]*findChild/;
        ($name) = $statement =~ /for\s*\([^:;]*?\b(\w+)\s*:\s*[^;]*findChildren/ unless $name;
        next unless $name;
        my $last = $i + 5 < $#statements ? $i + 5 : $#statements;
        for my $j ($i .. $last) {
            if (givesTo($statements[$j][0], $name)) {
                push @found, "$path:$line: $name";
                last;
            }
        }
    }
}

find({ wanted => sub { check($File::Find::name) if /\.(?:cpp|h)$/ && -f }, no_chdir => 1 }, @ARGV);
print "$_\n" for sort @found;
