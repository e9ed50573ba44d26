#!/usr/bin/env perl
# Prints each place in the given source folder (src/) that searches by a type for what it should be
# told, as "path:line: what":
#  - an include inside the design system that runs back up: a file of its lower layers (Support,
#    Theme, Icons, Accessibility, which the controls are built on) including one of the controls'
#    folders (Buttons, Controls, Surfaces, Lists, States, ...). The rules under the controls read
#    what a control tells them (Support/Keyboard/Traits.h), never the control;
#  - a walk up the widget tree by a type outside the design system: a loop stepping to the parent
#    widget that asks each for its type (qobject_cast, dynamic_cast, inherits). A part that needs its
#    owner's control or the sheet it lies in takes it when it is made; the page a widget scrolls in
#    is the design system's to find (pageAround, Support/PageLayout.h);
#  - a reach down by a feature's type outside the design system: findChild or findChildren of a
#    class a feature, a place or the app shell declares. An owner keeps the parts it made, or is told
#    of those its parts make.
use strict;
use warnings;
use File::Find;

my ($src) = @ARGV;
die "usage: $0 src\n" unless $src && -d $src;

my %lower = map { $_ => 1 } qw(Support Theme Icons Accessibility);
my @found;

sub lineOf { my ($text, $at) = @_; return 1 + (substr($text, 0, $at) =~ tr/\n//); }

# The text from an opening parenthesis or brace at `$at` to its match.
sub balanced {
    my ($text, $at) = @_;
    my ($open, $close) = substr($text, $at, 1) eq '{' ? ('{', '}') : ('(', ')');
    my $depth = 0;
    for (my $i = $at; $i < length $text; ++$i) {
        my $c = substr($text, $i, 1);
        ++$depth if $c eq $open;
        if ($c eq $close && --$depth == 0) {
            return substr($text, $at, $i - $at + 1);
        }
    }
    return substr($text, $at);
}

# The statement a loop header at `$end` governs: a braced block, else up to its semicolon.
sub body {
    my ($text, $end) = @_;
    my $rest = substr($text, $end);
    $rest =~ /^\s*/;
    my $start = $end + length $&;
    return substr($text, $start, 1) eq '{' ? balanced($text, $start) : (substr($text, $start) =~ /^([^;]*;)/ ? $1 : '');
}

my $asksType = qr/\b(?:qobject_cast|dynamic_cast)\s*<|->inherits\s*\(|metaObject\(\)->className/;
my $toParent = qr/->parent(?:Widget)?\(\)/;

sub checkWalks {
    my ($path, $text) = @_;
    # Comments say nothing the walk does.
    (my $code = $text) =~ s{//[^\n]*}{' ' x length $&}ge;
    $code =~ s{/\*.*?\*/}{my $c = $&; $c =~ s/[^\n]/ /g; $c}gse;
    while ($code =~ /\b(for|while)\s*\(/g) {
        my ($kind, $at) = ($1, $-[0]);
        my $open = $+[0] - 1;
        my $header = balanced($code, $open);
        my $loop = $header . body($code, $open + length $header);
        # Stepping up: the loop's own step (for), or an assignment from the parent in it (while).
        my $steps = $kind eq 'for' ? (($header =~ /;[^;]*;(.*)\)$/s)[0] // '') =~ $toParent
                                   : $loop =~ /=\s*[\w>.-]*$toParent/;
        next unless $steps && $loop =~ $asksType;
        my ($type) = $loop =~ /(?:qobject_cast|dynamic_cast)\s*<\s*(?:const\s+)?([\w:]+)/;
        push @found, "$path:" . lineOf($code, $at) . ": walks up the widget tree by " . ($type // 'a type');
    }
}

# The classes the features, the places and the app shell declare, by name.
my %featureType;
find({ wanted => sub {
    return unless /\.h$/ && -f && $File::Find::name !~ m{/SorvelDesignSystem(?:Core)?/};
    open(my $in, '<', $_) or return;
    while (<$in>) { $featureType{$1} = 1 if /^\s*(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::|\{)/; }
} }, $src);

sub checkReachDowns {
    my ($path, $text) = @_;
    while ($text =~ /\bfindChild(?:ren)?\s*<\s*(?:const\s+)?(\w+)\s*\*\s*>/g) {
        push @found, "$path:" . lineOf($text, $-[0]) . ": reaches down by $1" if $featureType{$1};
    }
}

sub check {
    my ($path) = @_;
    open(my $in, '<', $path) or die "$path: $!";
    my $text = do { local $/; <$in> };
    my ($folder) = $path =~ m{/SorvelDesignSystem/([A-Za-z]+)/};
    if ($path =~ m{/SorvelDesignSystem/}) {
        return unless defined $folder && $lower{$folder};
        while ($text =~ /^[ \t]*#[ \t]*include\s+"SorvelDesignSystem\/([A-Za-z]+)\/([^"]+)"/mg) {
            push @found, "$path:" . lineOf($text, $-[0]) . ": $folder includes $1/$2" unless $lower{$1};
        }
        return;
    }
    checkWalks($path, $text);
    checkReachDowns($path, $text);
}

find({ wanted => sub { check($File::Find::name) if /\.(?:cpp|h)$/ && -f }, no_chdir => 1 }, $src);
print "$_\n" for sort @found;
