<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ko">
<context>
    <name>CellName</name>
    <message>
        <source>%1, 확인 전</source>
        <translation>%1, not checked</translation>
    </message>
    <message>
        <source>%1, 사용 가능</source>
        <translation>%1, free</translation>
    </message>
    <message>
        <source>%1, 사용 중</source>
        <translation>%1, in use</translation>
    </message>
    <message>
        <source>%1, 사용 중, %2</source>
        <translation>%1, in use, %2</translation>
    </message>
    <message>
        <source>DHCP 풀</source>
        <translation>in a DHCP pool</translation>
    </message>
    <message>
        <source>DHCP 임대</source>
        <translation>leased by DHCP</translation>
    </message>
    <message>
        <source>DHCP 예약</source>
        <translation>reserved by DHCP</translation>
    </message>
    <message>
        <source>%1, 응답 없음, %2</source>
        <translation>%1, no answer, %2</translation>
    </message>
</context>
<context>
    <name>CellNotes</name>
    <message>
        <source>, 이전 MAC: %1</source>
        <translation>, previous MAC: %1</translation>
    </message>
    <message>
        <source>  마지막 사용: %1</source>
        <translation>  Last in use: %1</translation>
    </message>
    <message>
        <source> (지난 검색 이후 사라졌습니다.)</source>
        <translation> (gone since the last search)</translation>
    </message>
    <message>
        <source>  지난 검색 이후 새로 나타났습니다.</source>
        <translation>  New since the last search.</translation>
    </message>
    <message>
        <source> (마지막 사용: %1)</source>
        <translation> (last in use: %1)</translation>
    </message>
    <message>
        <source>  지난 검색에서도 사용 중이었습니다. (%1)</source>
        <translation>  Also in use at the last search. (%1)</translation>
    </message>
    <message>
        <source>  IP 충돌: %1 이(가) 함께 응답했습니다.</source>
        <translation>  IP conflict: %1 answered as well.</translation>
    </message>
    <message>
        <source>  가상 라우터(VRRP/HSRP) MAC 이 함께 응답했습니다. 라우터 이중화이면 충돌이 아닙니다.</source>
        <translation>  A virtual router (VRRP/HSRP) MAC answered as well. With redundant routers it is no conflict.</translation>
    </message>
    <message>
        <source>  이름: %1</source>
        <translation>  Name: %1</translation>
    </message>
    <message>
        <source>  이름: %1 (%2)</source>
        <translation>  Name: %1 (%2)</translation>
    </message>
    <message>
        <source>  마지막 확인: %1</source>
        <translation>  Last seen: %1</translation>
    </message>
    <message>
        <source>  종류 불명: %1</source>
        <translation>  Kind unknown: %1</translation>
    </message>
    <message>
        <source>  종류: %1 (%2)</source>
        <translation>  Kind: %1 (%2)</translation>
    </message>
    <message>
        <source>알 수 없는 클라이언트</source>
        <translation>an unknown client</translation>
    </message>
    <message>
        <source>  DHCP 풀 %1–%2 안의 IP 입니다. (%3)</source>
        <translation>  Inside the DHCP pool %1–%2. (%3)</translation>
    </message>
    <message>
        <source>  DHCP 임대: %1, %2 까지 (%3)</source>
        <translation>  DHCP lease: %1, until %2 (%3)</translation>
    </message>
    <message>
        <source>  DHCP 임대: %1, 만료 없음 (%2)</source>
        <translation>  DHCP lease: %1, never expiring (%2)</translation>
    </message>
    <message>
        <source>  DHCP 예약: %1 (%2)</source>
        <translation>  DHCP reservation: %1 (%2)</translation>
    </message>
    <message>
        <source>임시</source>
        <translation>temporary</translation>
    </message>
    <message>
        <source>%1 확인</source>
        <translation>heard %1</translation>
    </message>
</context>
<context>
    <name>CellReport</name>
    <message>
        <source>  검색 대상이 아닙니다.</source>
        <translation>  Not a search target.</translation>
    </message>
    <message>
        <source>  아직 체크하지 못했습니다. [검색 시작] 버튼을 클릭하여 주십시오.</source>
        <translation>  Not checked yet. Please click the [Search] button.</translation>
    </message>
    <message>
        <source> 사용 가능한 IP 입니다.</source>
        <translation> This IP is free.</translation>
    </message>
    <message>
        <source> 사용 중 입니다.</source>
        <translation> In use.</translation>
    </message>
    <message>
        <source> 이(가) 사용 중입니다.</source>
        <translation> is using it.</translation>
    </message>
    <message>
        <source> 응답은 없지만 DHCP 서버의 IP 입니다.</source>
        <translation> No answer, but the address is a DHCP server&apos;s.</translation>
    </message>
</context>
<context>
    <name>NetworkText</name>
    <message>
        <source>로컬 관리 주소 (임의)</source>
        <translation>locally administered (random)</translation>
    </message>
</context>
<context>
    <name>TfrmCheckIPs</name>
    <message>
        <source>%1 (%2초 전 확인)</source>
        <translation>%1 (confirmed %2 s ago)</translation>
    </message>
    <message>
        <source>응답 없이 ARP 캐시로만 사용 중으로 본 IP : %1</source>
        <translation>In use by the ARP cache alone, without an answer: %1</translation>
    </message>
    <message>
        <source>로컬 IP 를 찾지 못했습니다. 로컬 IP 주소를 입력하여 주십시오.</source>
        <translation>The local IP was not found. Please enter the local IP address.</translation>
    </message>
    <message>
        <source>로컬 IP 가 옳바르지 않습니다.</source>
        <translation>The local IP is not valid.</translation>
    </message>
    <message>
        <source>로컬 IP 주소를 다시 입력하여 주십시오.</source>
        <translation>Please enter the local IP address again.</translation>
    </message>
    <message>
        <source>IP 검색을 시작합니다. : </source>
        <translation>Starting the IP search: </translation>
    </message>
    <message>
        <source>IP 검색은 시스템과 네트워크 상태에 따라 수초에서 수십초가 걸립니다.</source>
        <translation>Depending on the system and the network, the search takes seconds to tens of seconds.</translation>
    </message>
    <message>
        <source>잠시만 기다려 주십시오.</source>
        <translation>Please wait a moment.</translation>
    </message>
    <message>
        <source>네트워크 연결이 꺼져 있어 아무 IP 도 확인하지 않았습니다. (%1)</source>
        <translation>The network link is down: no IP was checked. (%1)</translation>
    </message>
    <message>
        <source>이 네트워크는 이 컴퓨터에 직접 연결되어 있지 않아 아무 IP 도 확인하지 않았습니다.</source>
        <translation>This network is not directly connected to this computer: no IP was checked.</translation>
    </message>
    <message>
        <source>이 시스템에서는 IP 검색을 할 수 없습니다. (%1)</source>
        <translation>This system cannot search for IPs. (%1)</translation>
    </message>
    <message>
        <source>모든 IP 에 대한 사용 여부를 확인했습니다.</source>
        <translation>Every IP has been checked for use.</translation>
    </message>
    <message>
        <source>사용하고 있는 IP 의 호스트 이름을 검색하겠습니다.</source>
        <translation>Now looking up the host names of the IPs in use.</translation>
    </message>
    <message>
        <source>호스트 이름 검색은 다소 시간이 걸립니다.</source>
        <translation>The host name search takes a while.</translation>
    </message>
    <message numerus="yes">
        <source>확인하지 못한 IP 가 %n 개 있습니다.</source>
        <translation>
            <numerusform>%n IP could not be checked.</numerusform>
            <numerusform>%n IPs could not be checked.</numerusform>
        </translation>
    </message>
    <message>
        <source>원인: %1</source>
        <translation>Cause: %1</translation>
    </message>
    <message>
        <source>권한 없이 검색하여 IP 충돌은 확인할 수 없습니다.</source>
        <translation>Searched without privilege: IP conflicts cannot be seen.</translation>
    </message>
    <message>
        <source>회선의 DHCP 는 듣지 못했습니다. (%1)</source>
        <translation>DHCP on the wire was not heard. (%1)</translation>
    </message>
    <message>
        <source>검색 기록 파일을 읽을 수 없어 따로 보관했습니다: %1</source>
        <translation>The search history could not be read and was set aside: %1</translation>
    </message>
    <message>
        <source>검색 기록 오류: %1</source>
        <translation>Search history error: %1</translation>
    </message>
    <message>
        <source>검색 기록을 다시 씁니다: %1</source>
        <translation>The search history is written again: %1</translation>
    </message>
    <message>
        <source>도움말 페이지를 열 수 없습니다: %1</source>
        <translation>The help page cannot be opened: %1</translation>
    </message>
    <message>
        <source>IP Scanner</source>
        <translation>IP Scanner</translation>
    </message>
    <message>
        <source>로컬 네트워크에서 사용 중인 IP와 사용 가능한 IP 에 대한 자료를 출력합니다.</source>
        <translation>Shows which IPs of the local network are in use and which are free.</translation>
    </message>
    <message>
        <source>로컬 IP 를 확인하시고, [검색 시작] 버튼을 클릭하세요.</source>
        <translation>Check the local IP, then click the [Search] button.</translation>
    </message>
    <message>
        <source>로컬 IP</source>
        <translation>Local IP</translation>
    </message>
    <message>
        <source>도움말 페이지를 엽니다.</source>
        <translation>Opens the help page.</translation>
    </message>
    <message>
        <source>검색 시작</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>검색 진행 상황</source>
        <translation>Search progress</translation>
    </message>
    <message>
        <source>검색 결과</source>
        <translation>Search results</translation>
    </message>
    <message>
        <source>다음 검색까지 네트워크를 들을 수 없습니다: %1</source>
        <translation>Cannot listen to the network until the next search: %1</translation>
    </message>
    <message>
        <source>다음 검색까지 네트워크를 듣기만 합니다. 아무것도 보내지 않습니다.</source>
        <translation>Listening to the network until the next search; nothing is sent.</translation>
    </message>
    <message>
        <source>권한 없이 들으므로 이 컴퓨터와 주고받는 장치만 보입니다.</source>
        <translation>Listening without privileges: only devices that talk to this computer show.</translation>
    </message>
    <message>
        <source>새 장치가 나타났습니다: %1, MAC %2%3</source>
        <translation>New device: %1, MAC %2%3</translation>
    </message>
    <message>
        <source> (처음 보는 MAC)</source>
        <translation> (a MAC never seen)</translation>
    </message>
    <message>
        <source>MAC 이 바뀌었습니다: %1, %2 → %3</source>
        <translation>MAC changed: %1, %2 → %3</translation>
    </message>
    <message>
        <source>두 MAC 을 오가고 있습니다: %1, %2 → %3</source>
        <translation>Flip-flop between two MACs: %1, %2 → %3</translation>
    </message>
    <message>
        <source>IP 충돌: %1 을(를) %2 와(과) %3 이(가) 함께 쓰고 있습니다.</source>
        <translation>IP conflict: %1 is used by both %2 and %3.</translation>
    </message>
    <message>
        <source>응답이 없습니다: %1, MAC %2</source>
        <translation>Gone: %1, MAC %2</translation>
    </message>
    <message>
        <source>검색 뒤에 나타났습니다. (%1)</source>
        <translation>Appeared after the search. (%1)</translation>
    </message>
    <message>
        <source>검색 뒤에 MAC 이 바뀌었습니다: %1 → %2 (%3)</source>
        <translation>MAC changed after the search: %1 → %2 (%3)</translation>
    </message>
    <message>
        <source>검색 뒤에 IP 충돌: %1, %2 (%3)</source>
        <translation>IP conflict after the search: %1, %2 (%3)</translation>
    </message>
    <message>
        <source>네트워크 연결이 끊겼습니다. 다시 연결되면 계속 듣습니다. (%1)</source>
        <translation>The network link is down; listening goes on once it is back. (%1)</translation>
    </message>
    <message>
        <source>네트워크 연결이 돌아와 계속 듣습니다.</source>
        <translation>The network link is back; listening goes on.</translation>
    </message>
    <message>
        <source>ARP 가 너무 많아 넘치는 것은 버립니다. (%1)</source>
        <translation>Too much ARP: the excess is dropped. (%1)</translation>
    </message>
    <message>
        <source>ARP 가 너무 많아 한 줄로 줄입니다: %1</source>
        <translation>Too much ARP, summed up: %1</translation>
    </message>
    <message>
        <source>네트워크를 들을 수 없습니다: %1</source>
        <translation>Cannot listen to the network: %1</translation>
    </message>
    <message>
        <source>Lumvex: 새 장치</source>
        <translation>Lumvex: new device</translation>
    </message>
    <message>
        <source>%1 에 %2 이(가) 나타났습니다.</source>
        <translation>%2 appeared at %1.</translation>
    </message>
    <message>
        <source>Lumvex: IP 충돌</source>
        <translation>Lumvex: IP conflict</translation>
    </message>
    <message>
        <source>%1 을(를) %2 와(과) %3 이(가) 함께 쓰고 있습니다.</source>
        <translation>%1 is used by both %2 and %3.</translation>
    </message>
    <message>
        <source>DHCP 서버를 확인하지 못했습니다: %1</source>
        <translation>The DHCP servers could not be asked: %1</translation>
    </message>
    <message>
        <source>응답한 DHCP 서버가 없습니다.</source>
        <translation>No DHCP server answered.</translation>
    </message>
    <message numerus="yes">
        <source>DHCP 서버 %n 개가 응답했습니다. 하나 외에는 허가되지 않은 서버일 수 있습니다.</source>
        <translation>
            <numerusform>%n DHCP server answered.</numerusform>
            <numerusform>%n DHCP servers answered: all but one may be rogue servers.</numerusform>
        </translation>
    </message>
    <message>
        <source>DHCP 서버 %1 (%2): %3 을 제공합니다.</source>
        <translation>DHCP server %1 (%2) offers %3.</translation>
    </message>
    <message>
        <source>검색 중</source>
        <translation>Searching</translation>
    </message>
    <message>
        <source>%1, 브로드캐스트</source>
        <translation>%1, broadcast</translation>
    </message>
    <message>
        <source>IP 검색</source>
        <translation>IP search</translation>
    </message>
    <message>
        <source>제목 표시줄</source>
        <translation>Title bar</translation>
    </message>
    <message>
        <source>머리글</source>
        <translation>Header</translation>
    </message>
    <message>
        <source>Lumvex 아이콘</source>
        <translation>Lumvex icon</translation>
    </message>
    <message>
        <source>구분선</source>
        <translation>Separator</translation>
    </message>
    <message>
        <source>블록 개요</source>
        <translation>Block overview</translation>
    </message>
    <message>
        <source>%1, 사용 중 %2, 사용 가능 %3</source>
        <translation>%1, %2 in use, %3 free</translation>
    </message>
    <message>
        <source>보이는 블록</source>
        <translation>Block shown</translation>
    </message>
    <message>
        <source>◀ %1 전체</source>
        <translation>◀ all of %1</translation>
    </message>
    <message>
        <source>블록 개요로 돌아가기</source>
        <translation>Back to the block overview</translation>
    </message>
    <message>
        <source>검색 전</source>
        <translation>Not searched yet</translation>
    </message>
    <message>
        <source>찾기</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>검색 결과 저장</source>
        <translation>Save search results</translation>
    </message>
    <message>
        <source>CSV (*.csv);;JSON (*.json)</source>
        <translation>CSV (*.csv);;JSON (*.json)</translation>
    </message>
    <message>
        <source>칸 메뉴</source>
        <translation>Cell menu</translation>
    </message>
    <message>
        <source>IP 주소 복사(&amp;A)</source>
        <translation>Copy IP &amp;address</translation>
    </message>
    <message>
        <source>MAC 주소 복사(&amp;M)</source>
        <translation>Copy &amp;MAC address</translation>
    </message>
    <message>
        <source>이름 복사(&amp;N)</source>
        <translation>Copy &amp;name</translation>
    </message>
    <message>
        <source>사용 전 확인(&amp;C)</source>
        <translation>&amp;Check before use</translation>
    </message>
    <message>
        <source>저장할 검색 결과가 없습니다.</source>
        <translation>There is no search result to save.</translation>
    </message>
    <message>
        <source>검색 결과를 저장하지 못했습니다: %1 (%2)</source>
        <translation>The search results could not be saved: %1 (%2)</translation>
    </message>
    <message>
        <source>검색 결과를 저장했습니다: %1</source>
        <translation>Search results saved: %1</translation>
    </message>
    <message>
        <source>%1 을(를) 확인할 수 없습니다: 작업을 시작하지 못했습니다.</source>
        <translation>%1 cannot be checked: the check could not start.</translation>
    </message>
    <message>
        <source>%1 을(를) 사용하기 전에 확인합니다. 잠시만 기다려 주십시오.</source>
        <translation>Checking %1 before use. Please wait.</translation>
    </message>
    <message>
        <source>%1 을(를) 확인할 수 없습니다: %2</source>
        <translation>%1 cannot be checked: %2</translation>
    </message>
    <message>
        <source>깨우기(&amp;W)</source>
        <translation>&amp;Wake</translation>
    </message>
    <message>
        <source>  잠든 장치라면 칸 메뉴(Shift+F10)의 깨우기로 %1 을(를) 깨울 수 있습니다.</source>
        <translation>  If the device sleeps, Wake in the cell menu (Shift+F10) can wake %1.</translation>
    </message>
    <message>
        <source>%1 을(를) 깨울 수 없습니다: 작업을 시작하지 못했습니다.</source>
        <translation>%1 cannot be woken: the wake could not start.</translation>
    </message>
    <message>
        <source>%1 (%2) 을(를) 깨웁니다. 응답을 %3 초까지 기다립니다.</source>
        <translation>Waking %1 (%2). Waiting up to %3 s for its answer.</translation>
    </message>
    <message>
        <source>%1 을(를) 깨울 수 없습니다: %2</source>
        <translation>%1 cannot be woken: %2</translation>
    </message>
    <message>
        <source>%1 (%2) 이(가) %3 초 만에 응답했습니다: 깨어 있습니다.</source>
        <translation>%1 (%2) answered after %3 s: it is awake.</translation>
    </message>
    <message>
        <source>%1 (%2) 이(가) %3 초 안에 응답하지 않았습니다.</source>
        <translation>%1 (%2) did not answer within %3 s.</translation>
    </message>
    <message>
        <source>%1 : 아무 장치도 응답하지 않았습니다. 사용할 수 있습니다.</source>
        <translation>%1 : no device answered. It can be used.</translation>
    </message>
    <message>
        <source>%1 : IP 충돌, MAC 이 %2 개 응답했습니다: %3</source>
        <translation>%1 : IP conflict, %2 MACs answered: %3</translation>
    </message>
    <message>
        <source>%1 : 사용 중입니다. (MAC: %2)</source>
        <translation>%1 : in use. (MAC: %2)</translation>
    </message>
    <message>
        <source>알 수 없음</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>사용 중 %1 · 사용 가능 %2</source>
        <translation>In use %1 · Free %2</translation>
    </message>
    <message>
        <source>IP 검색을 마쳤습니다. 사용 중 %1 개, 사용 가능 %2 개.</source>
        <translation>The IP search is done. %1 in use, %2 free.</translation>
    </message>
    <message>
        <source>DHCP 서버의 정보를 읽지 못했습니다.</source>
        <translation>What the DHCP servers know could not be read.</translation>
    </message>
    <message>
        <source>DHCP: %1</source>
        <translation>DHCP: %1</translation>
    </message>
    <message>
        <source>고정 IP 로 쓸 수 있는 IP 가 없습니다.</source>
        <translation>No free address qualifies for static use.</translation>
    </message>
    <message>
        <source>마지막 사용: %1</source>
        <translation>last in use: %1</translation>
    </message>
    <message>
        <source>사용된 적 없음</source>
        <translation>never in use</translation>
    </message>
    <message>
        <source>, DHCP 정보 없음</source>
        <translation>, no DHCP source was read</translation>
    </message>
    <message>
        <source>고정 IP 로 쓰기 좋은 IP: %1 (%2)</source>
        <translation>Best address to assign statically: %1 (%2)</translation>
    </message>
    <message>
        <source> · DHCP %1</source>
        <translation> · DHCP %1</translation>
    </message>
    <message>
        <source> 응답은 없지만 DHCP 서버의 IP %1 개.</source>
        <translation> %1 without an answer but a DHCP server&apos;s.</translation>
    </message>
</context>
<context>
    <name>TfrmQbGrayDialog</name>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
